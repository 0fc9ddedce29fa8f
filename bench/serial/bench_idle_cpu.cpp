// CPU the program spends with a port open and no data arriving.
#include "serial/CommConnection.h"
#include "../common/ProcessFigures.h"
#include "serial/HandOverTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Collects just what the run needs from the connection: whether output has started, which ends the
// setup wait in main(), and how many bytes were decoded, which shows whether the port really
// stayed quiet.
class CountingTarget : public HandOverTarget
{
public:
    void setConnectionState(const QString &) override {}
    void AddLogLine(const QString &text) override { std::printf("log: %s\n", qPrintable(text)); }
    void outputStart() override { started = true; }
    void decodeChunk(const QByteArray &chunk) override { bytes += chunk.size(); }

    bool started = false;
    qint64 bytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;

    int master = -1;
    int slave = -1;
    char slaveName[256] = {};
    // The pseudo-terminal plays the serial port. Only its name is passed on, so the slave
    // descriptor opened here can be closed at once, while the master stays open and nothing is
    // written to it.
    if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    ::close(slave);

    CountingTarget target;
    CommConnection connection(target);
    QString error;
    if (!connection.StartCommThread(QString::fromLocal8Bit(slaveName), &error)) {
        std::printf("cannot start the reader: %s\n", qPrintable(error));
        return 1;
    }
    // Measure from the end of the setup so only the idle loop counts.
    while (!target.started && connection.hasReader())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    const double cpuBefore = ProcessFigures::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpuUsed = ProcessFigures::cpuSeconds() - cpuBefore;
    const double wallUsed = double(wall.elapsed()) / 1000.0;

    // This comes before the master is closed, since closing the master first would hang up the
    // port under the reader.
    connection.windowClose();
    ::close(master);
    // For example, 0.05 s of CPU over 10 s of wall time prints as 0.500%.
    std::printf("idle port %s for %.2f s: CPU %.4f s = %.3f%% of one core (bytes decoded: %lld)\n", slaveName,
                wallUsed, cpuUsed, 100.0 * cpuUsed / wallUsed, static_cast<long long>(target.bytes));
    return 0;
}
