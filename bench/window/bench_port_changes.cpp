// bench_port_changes: resident memory per change of port in the window,
// between two pseudo-terminals, the way a pilot hunting for the right adapter
// changes it. Prints figures; asserts nothing.
//
//   bench_port_changes [--changes N] [--long-names]

#include "../common/ProcessFigures.h"

#include "app/shell/TfrmMain.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Both ends stay open until main returns, so a port the window has left is still there when it
// comes back to it. path is empty if no terminal could be made.
struct Pty
{
    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLatin1(name);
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

// Runs the event loop in short slices for up to two seconds and calls flushViews before each look
// at the label. Only the end of the text is compared, so whatever stands before it may vary.
bool waitForOpen(TfrmMain &window, QLabel *state)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        window.flushViews();
        if (state->text().endsWith(QStringLiteral("порт открыт, получаем данные")))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // The standard locations the window uses are test ones, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    int changes = 1000;
    bool longNames = false;
    bool clearLog = false;
    bool noCapture = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--changes") && i + 1 < argc)
            changes = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == QLatin1String("--long-names"))
            longNames = true;
        else if (arg == QLatin1String("--clear-log")) // what the log's own text costs
            clearLog = true;
        else if (arg == QLatin1String("--no-capture"))
            noCapture = true;
    }

    // Declared first and so removed last: the links, the settings file and the table output all
    // lie in it while the window is in use.
    QTemporaryDir dir;
    Pty ptys[2];
    QString names[2];
    for (int i = 0; i < 2; ++i) {
        names[i] = ptys[i].path;
        if (longNames) {
            // A stable by-id style link, as long as the real ones get.
            names[i] = dir.filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-") +
                                    QString(120, QLatin1Char('x')) + QString::number(i));
            // Opening the link leads to the same pseudo-terminal under a much longer name. The two
            // names differ only in their last character, 0 or 1.
            QFile::link(ptys[i].path, names[i]);
        }
    }

    AppSettings settings(dir.filePath(QStringLiteral("dtelemetry.conf")));
    TfrmMain window(settings);
    window.findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))->setText(dir.filePath(QStringLiteral("t.csv")));
    auto *combo = window.findChild<QComboBox *>(QStringLiteral("cmbComPort"));
    auto *state = window.findChild<QLabel *>(QStringLiteral("lblConnectioState"));
    if (noCapture)
        window.findChild<QCheckBox *>(QStringLiteral("captureBox"))->setChecked(false);

    // These changes are made but not measured, so what is allocated once on first use does not
    // count as growth per change.
    const int warmUp = 100;
    long long before = 0;
    size_t heapBefore = 0;
    int failed = 0;
    for (int n = 0; n < warmUp + changes; ++n) {
        // Taken before change number 100 is made, counting from zero, so the measured stretch
        // holds exactly `changes` changes.
        if (n == warmUp) {
            before = ProcessFigures::residentBytes();
            // mallinfo2 reports in size_t, where the int fields of mallinfo would wrap on a large
            // heap.
            heapBefore = mallinfo2().uordblks;
        }
        // Even passes take the first name and odd ones the second, so each pass asks for a port
        // other than the one before.
        combo->setEditText(names[n % 2]);
        // A port that does not open in time is counted and the run goes on; the count is printed
        // with the results.
        if (!waitForOpen(window, state))
            ++failed;
        if (clearLog)
            window.mLOGDblClick();
    }
    const long long after = ProcessFigures::residentBytes();
    // Both readings are turned into double before they are subtracted, because a heap that shrank
    // would wrap an unsigned difference.
    const size_t heapAfter = mallinfo2().uordblks;
    std::printf("port changes: %d after %d to warm up%s%s%s, %d did not open\n", changes, warmUp,
                longNames ? ", long names" : "", clearLog ? ", log cleared" : "", noCapture ? ", no capture" : "",
                failed);
    // Growth of 1,024,000 bytes over 1,000 changes prints as 1024 B per change.
    std::printf("resident memory: %.1f KB before, %.1f KB after: %.0f B per change\n", before / 1024.0,
                after / 1024.0, double(after - before) / changes);
    // The heap in use, free of page and arena granularity.
    std::printf("heap in use: %.0f B per change\n", (double(heapAfter) - double(heapBefore)) / changes);
    window.close();
    return 0;
}
