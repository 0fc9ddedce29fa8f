// The network source against the serial one. A simulated receiver's bytes go
// at 960 bytes/s, in the same writes, into a pseudo-terminal and into a
// loopback TCP bridge, each read by a session of its own: are the capture's
// bytes and the output file the same? Then a TCP link that stays open and
// idle: the CPU it costs, beside an idle pty's.
//   bench_tcp_source [--seconds S] [--idle-seconds S] [--seed N]
#include "../common/BufferSink.h"
#include "../common/ProcessFigures.h"
#include "ReceiverSimulator.h"

#include "capture/CaptureReader.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "session/TelemetrySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr double BytesPerSecond = 960;
// Only the timer's nominal period. What a tick sends follows from the elapsed time, so a late tick
// writes more at once and the rate holds. At 960 bytes/s a punctual tick has 9 or 10 bytes due.
constexpr int WriteIntervalMs = 10;

struct Options
{
    int seconds = 60;
    int idleSeconds = 10;
    quint64 seed = 1;
};

// Reads the arguments as name and value pairs. A last name without a value is left out by the
// loop's condition, an unknown pair is skipped, and atoi turns text that is not a number into 0.
Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            o.seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--idle-seconds"))
            o.idleSeconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    return o;
}

// Loops because write() may take only part of the data. An interrupted call is retried; any other
// error, or a write of nothing, gives false, and by then some of the bytes may already have gone.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The bridge: listens on 127.0.0.1 and takes one connection.
class Bridge
{
public:
    Bridge()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which asks the kernel to pick a free one.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // getsockname reads back the port the kernel chose. m_port is set only when all three
        // calls succeed, so isValid() answers for the whole setup.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(m_listener, 4) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Bridge()
    {
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listener);
    }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }
    bool isValid() const { return m_port != 0; }
    // Blocks until a connection is waiting, so callers first let a session connect. The descriptor
    // stays the bridge's and is closed by its destructor.
    int acceptClient()
    {
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client;
    }

private:
    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
};

struct Pty
{
    // A failed openpty leaves path empty, and that is what compareRecordings tests. The slave end
    // stays open for the object's lifetime, so the terminal keeps one whenever a session opens or
    // closes its own.
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
    int master = -1;
    int slave = -1;
    QString path;
};

// A session recording one port into a folder of its own.
struct Recorder
{
    // Prepares the session without connecting it: the folder is made before the session is told of
    // it, and the caller later passes portName to startConnection.
    Recorder(const QString &folder, const QString &portName) : folder(folder), portName(portName)
    {
        QDir().mkpath(folder);
        session.setTemplateText(DefaultTemplate::outputText());
        session.setOutputFileName(outputPath());
        session.setCaptureFolder(folder);
        QObject::connect(&session, &TelemetrySession::outputStarted, [this] { started = true; });
    }
    QString outputPath() const { return QDir(folder).filePath(QStringLiteral("telemetry.csv")); }
    // The session's running byte count, which tells compareRecordings when the last byte has come
    // through.
    qint64 received() const { return session.diagnosis().totals().bytes; }

    const QString folder;
    const QString portName;
    // Declared before the session, which is built with a reference to it: members are made in this
    // order and destroyed in reverse.
    SilentView view;
    TelemetrySession session{view};
    bool started = false;
};

// Runs the event loop, without spinning, until `done` or the time is out.
void runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer check;
    // Looks every 5 ms, so a condition is noticed up to that much late. The caller is not told
    // which of the two ended the wait and has to test its condition again.
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || waited.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start(5);
    // A condition that already holds returns without entering the loop.
    if (!done())
        loop.exec();
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers have
// to treat empty as a failure.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Captured
{
    QByteArray bytes;
    // One size per capture record, kept apart from the joined bytes so that the content and the
    // places where the reads were cut can be compared separately.
    QList<qsizetype> readSizes;
};

Captured readCapture(const QString &path)
{
    Captured captured;
    CaptureReader reader(path);
    CaptureReader::Record record;
    while (reader.next(record)) {
        captured.bytes += record.bytes;
        captured.readSizes << record.bytes.size();
    }
    return captured;
}

const char *sameOrDiffer(bool same)
{
    return same ? "same" : "differ";
}

// Feeds `bytes` into both ends in the same writes, at the receiver's rate.
bool feedAtLineRate(const QByteArray &bytes, int ptyFd, int bridgeFd)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    bool ok = true;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // The total due since the start, not the share of one tick, so rounding does not add up: 9
        // bytes at 10 ms, 19 at 20 ms, 28 at 30 ms. The last tick is held to the size of the data.
        const qsizetype due = std::min<qsizetype>(bytes.size(), qsizetype(double(clock.elapsed()) * BytesPerSecond / 1000));
        if (due > sent) {
            // Once a write has failed, ok stays false and nothing more is written. sent still
            // moves on, which is why the result tests ok as well as the count.
            ok = ok && writeAll(ptyFd, bytes.constData() + sent, due - sent) &&
                 writeAll(bridgeFd, bytes.constData() + sent, due - sent);
            sent = due;
        }
    });
    pace.start(WriteIntervalMs);
    // The nominal duration plus ten seconds: 57,600 bytes take 60,000 ms, so the wait ends at
    // 70,000 ms at the latest.
    runEventsUntil([&] { return !ok || sent == bytes.size(); }, int(bytes.size() * 1000 / BytesPerSecond) + 10000);
    return ok && sent == bytes.size();
}

// Returns 1 only when the run itself could not be carried out. A difference between the recordings
// is printed and still returns 0.
int compareRecordings(const Options &o, const QString &root)
{
    BufferSink sink;
    dtsim::ReceiverSimulator sim(o.seed, dtsim::SenderSetup{.edgeValues = true});
    // The simulator's clock counts microseconds, so 60 s is 60,000,000; the product is made in 64
    // bits.
    sim.runUntil(qint64(o.seconds) * 1'000'000, sink);
    const QByteArray bytes = sink.bytes;

    // Declared ahead of the recorders, so the sessions are destroyed before the ends they read
    // from are closed.
    Pty pty;
    Bridge bridge;
    if (pty.path.isEmpty() || !bridge.isValid()) {
        std::printf("cannot make the pty or the loopback bridge\n");
        return 1;
    }
    Recorder serial(QDir(root).filePath(QStringLiteral("pty")), pty.path);
    Recorder network(QDir(root).filePath(QStringLiteral("tcp")), bridge.url());
    QString error;
    if (!serial.session.startConnection(serial.portName, &error) ||
        !network.session.startConnection(network.portName, &error)) {
        std::printf("cannot start a reader: %s\n", qPrintable(error));
        return 1;
    }
    runEventsUntil([&] { return serial.started && network.started; }, 5000);
    // The kernel completes the connection in the listen queue, so the session can connect before
    // this call takes it.
    const int client = bridge.acceptClient();
    if (!serial.started || !network.started || client < 0) {
        std::printf("the readers did not start\n");
        return 1;
    }
    std::printf("%lld bytes (%d s of a simulated receiver) at %.0f bytes/s into %s and %s\n",
                static_cast<long long>(bytes.size()), o.seconds, BytesPerSecond, qPrintable(pty.path),
                qPrintable(bridge.url()));
    if (!feedAtLineRate(bytes, pty.master, client)) {
        std::printf("writing failed\n");
        return 1;
    }
    // Closing before both counts are full would cut off bytes still on their way. After ten
    // seconds it goes on regardless, and a shortfall shows in the figures below.
    runEventsUntil([&] { return serial.received() == bytes.size() && network.received() == bytes.size(); }, 10000);
    serial.session.close();
    network.session.close();

    const Captured pc = readCapture(serial.session.captureFileName());
    const Captured nc = readCapture(network.session.captureFileName());
    const QByteArray po = readFile(serial.outputPath());
    const QByteArray no = readFile(network.outputPath());
    std::printf("received: pty %lld bytes, tcp %lld bytes\n", static_cast<long long>(serial.received()),
                static_cast<long long>(network.received()));
    // Both captures must match each other and also the bytes sent, so the same loss on both sides
    // still reads as "differ".
    std::printf("capture bytes: %s (pty %lld bytes in %lld records, tcp %lld bytes in %lld records; sent %lld)\n",
                sameOrDiffer(pc.bytes == nc.bytes && pc.bytes == bytes), static_cast<long long>(pc.bytes.size()),
                static_cast<long long>(pc.readSizes.size()), static_cast<long long>(nc.bytes.size()),
                static_cast<long long>(nc.readSizes.size()), static_cast<long long>(bytes.size()));
    // The reads are cut where the reader happened to wake, on either port.
    std::printf("capture records, read by read: %s\n", sameOrDiffer(pc.readSizes == nc.readSizes));
    // Two output files that could not be read would compare equal, hence the test for empty.
    std::printf("output file: %s (pty %lld bytes, tcp %lld bytes)\n", sameOrDiffer(po == no && !po.isEmpty()),
                static_cast<long long>(po.size()), static_cast<long long>(no.size()));
    return 0;
}

// The CPU of the whole process while `portName` stays open and silent.
double idleCpuPercent(const QString &portName, int seconds, const std::function<void()> &afterStart)
{
    SilentView view;
    TelemetrySession session(view);
    bool started = false;
    QObject::connect(&session, &TelemetrySession::outputStarted, [&] { started = true; });
    QString error;
    // A negative result stands for a link that did not start; main turns it into exit code 1.
    if (!session.startConnection(portName, &error))
        return -1;
    runEventsUntil([&] { return started; }, 5000);
    if (!started)
        return -1;
    // Runs before the first CPU reading. For the bridge it accepts the waiting connection, so the
    // cost of that stays out of the idle figure.
    afterStart();
    const double cpu0 = ProcessFigures::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Ends only the exec() on the next line, so the function can be called again for the second
    // link.
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    const double used = ProcessFigures::cpuSeconds() - cpu0;
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    session.close();
    // 0.03 s of CPU over 10 s of wall time gives 0.3.
    return 100.0 * used / wallSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A write to a bridge whose reader has gone fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    const Options o = parse(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    if (const int failed = compareRecordings(o, root.path()))
        return failed;

    // Fresh ends for the idle runs; those of the comparison went with compareRecordings.
    Bridge bridge;
    Pty pty;
    // One link after the other: the first session is closed before the second starts, so each
    // whole-process figure carries a single open link.
    const double tcp = idleCpuPercent(bridge.url(), o.idleSeconds, [&] { bridge.acceptClient(); });
    const double serial = idleCpuPercent(pty.path, o.idleSeconds, [] {});
    std::printf("idle link for %d s, CPU of the whole process: tcp %.3f%% of one core, pty %.3f%% (goal for tcp: "
                "<= 0.3%%)\n",
                o.idleSeconds, tcp, serial);
    return tcp < 0 || serial < 0 ? 1 : 0;
}
