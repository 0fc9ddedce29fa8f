// bench_window: the whole pipeline, core and window, offscreen, with every
// view on (stream view ticked, all packet filters ticked, output file written),
// on a simulated receiver's stream. Prints a table of figures; asserts nothing.
//
//   bench_window [--records N] [--realtime-seconds S] [--idle-seconds S] [--seed N] [--pilot-only]

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "../common/ProcessFigures.h"

#include "app/widgets/CompactTextView.h"
#include "app/shell/TfrmMain.h"
#include "settings/AppSettings.h"
#include "output/TableExporter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Offsets in the stream turn into times through this rate: byte 960 is due one second after the
// start, byte 9,600 after ten.
constexpr double RealTimeBytesPerSecond = 960;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The stream and where each link status frame ends in it.
struct Capture : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    // Notes the number of bytes written so far, which is one past the frame's last byte. The list
    // never decreases, and the writer thread in realTime relies on that to walk it once.
    void linkStatusSent(const dtsim::LinkValues &) override { linkStatusEnds.push_back(bytes.size()); }

    QByteArray bytes;
    std::vector<qsizetype> linkStatusEnds;
};

// Seconds become the simulator's microseconds. The default run of 7,060 s is 7,060,000,000 of
// them, which is why the type is 64 bits wide.
Capture generate(double simulatedSeconds, quint64 seed)
{
    dtsim::ReceiverSimulator simulator(seed, dtsim::SenderSetup{.edgeValues = true});
    Capture capture;
    simulator.runUntil(std::int64_t(simulatedSeconds * 1e6), capture);
    return capture;
}

// Notes when each link status frame reaches the bars.
// Notes when each link status frame reached the bars; repaints are batched,
// so one repaint can show several frames at once.
// Settings of the run's own, gone with the window: never the user's.
struct OwnSettings
{
    // Must come before settings, whose path is made from it.
    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("dtelemetry.conf"))};
};

// The settings are a base class, listed first, and not a member: bases are built in this order, so
// the settings exist before TfrmMain's constructor takes them and are destroyed only after it.
class BenchWindow : private OwnSettings, public TfrmMain
{
public:
    BenchWindow() : TfrmMain(OwnSettings::settings)
    {
        connect(this, &TfrmMain::linkStatusShown, this, [this](qint64 frames) {
            // Frames shown before startRecording leave no entry.
            if (!recording)
                return;
            const Clock::time_point now = Clock::now();
            // The signal carries a running total, and one entry is added for each frame up to it.
            // With base 0 and three entries, a total of 5 adds two with the same time.
            while (qint64(shown.size()) + base < frames)
                shown.push_back(now);
        });
    }
    // framesSoFar is the total already shown at this moment. Entry i of `shown` then belongs to
    // the i-th frame after it, the order in which realTime notes its writes.
    void startRecording(qint64 framesSoFar)
    {
        base = framesSoFar;
        recording = true;
    }
    bool recording = false;
    qint64 base = 0;
    std::vector<Clock::time_point> shown;
};

// Finds the boxes by object name, so a rename in the window has to be carried over to this list.
void everyViewOn(TfrmMain &w)
{
    for (const char *name : {"chkStream", "chkFE", "chkFD", "chkOthers"})
        w.findChild<QCheckBox *>(name)->setChecked(true);
}

struct Row
{
    QString figure;
    QString value;
    QString goal;
};
std::vector<Row> rows;

// Flushes after each figure, so results appear during a long run even when the output goes to a
// pipe or a file.
void report(const QString &figure, const QString &value, const QString &goal = {})
{
    rows.push_back({figure, value, goal});
    std::printf("  %-62s %18s   %s\n", qPrintable(figure), qPrintable(value), qPrintable(goal));
    std::fflush(stdout);
}

// Full pipeline, as fast as it goes: decode chunks of at most 10 bytes as the
// reader hands them over, and let the event loop run (repaints, the batched
// memo updates) between hand-overs as it would.
void throughputAndGrowth(const Capture &capture, qint64 records, const QString &outputFile)
{
    BenchWindow w;
    w.findChild<QLineEdit *>("eTelemetryFile")->setText(outputFile);
    everyViewOn(w);
    w.show();
    // No port is opened here, so the output is started by hand and the chunks go straight into
    // decodeChunk below.
    w.session().outputStart();

    const TelemetryRecordStore &store = w.core().records();
    // Two spans of 10,000 records each, so their times compare directly. With 210,000 records the
    // late one runs from 200,000 to 210,000.
    const qint64 startA = 1, endA = 10'001, startB = records - 10'000, endB = records;
    // A default-made time point means "not reached yet"; it keeps each mark from being set twice.
    Clock::time_point tStartA{}, tEndA{}, tStartB{}, tEndB{};
    qint64 rssAtA = 0, rssAtB = 0;

    const Clock::time_point begin = Clock::now();
    const double cpuBegin = ProcessFigures::cpuSeconds();
    qsizetype offset = 0;
    int handOvers = 0;
    for (; offset < capture.bytes.size(); offset += 10) {
        w.session().decodeChunk(capture.bytes.mid(offset, 10));
        // The event loop gets its turn after every eighth hand-over, that is, once per 80 bytes.
        if (++handOvers % 8 == 0)
            QCoreApplication::processEvents();
        // One chunk may move the index by more than one record, so the marks below test for "at
        // least" and not for an exact number.
        const qint64 index = store.currentRecordIndex();
        if (tStartA == Clock::time_point{} && index >= startA)
            tStartA = Clock::now();
        if (tEndA == Clock::time_point{} && index >= endA) {
            tEndA = Clock::now();
            rssAtA = ProcessFigures::residentBytes();
        }
        if (tStartB == Clock::time_point{} && index >= startB)
            tStartB = Clock::now();
        if (index >= endB) {
            tEndB = Clock::now();
            rssAtB = ProcessFigures::residentBytes();
            // break skips the loop's own step, so the chunk just decoded is added here; offset
            // serves below as the number of bytes decoded.
            offset += 10;
            break;
        }
    }
    // Flushed before the clocks are read, so updates still held back are paid for within the
    // figures.
    w.flushViews();
    QCoreApplication::processEvents();
    const double wall = seconds(Clock::now() - begin);
    const double cpu = ProcessFigures::cpuSeconds() - cpuBegin;

    report(QStringLiteral("bytes decoded"), QString::number(offset));
    report(QStringLiteral("records presented"), QString::number(store.currentRecordIndex()));
    // Bytes per second of wall time over the link's 960: 9,600,000 bytes in 50 s are 192,000 a
    // second, or 200 times real time.
    report(QStringLiteral("full window pipeline, multiple of real time (wall)"),
           QString::number(double(offset) / wall / RealTimeBytesPerSecond, 'f', 0), QStringLiteral(">= 100"));
    report(QStringLiteral("full window pipeline, multiple of real time (CPU)"),
           QString::number(double(offset) / cpu / RealTimeBytesPerSecond, 'f', 0));
    // True below 20,001 records, when the late span would begin inside the early one and the ratio
    // would say nothing.
    if (startB < endA) {
        report(QStringLiteral("too few records for an early and a late span of 10,000"), QStringLiteral("-"));
    } else if (tEndB != Clock::time_point{}) {
        const double perA = seconds(tEndA - tStartA) / double(endA - startA) * 1e6;
        const double perB = seconds(tEndB - tStartB) / double(endB - startB) * 1e6;
        report(QStringLiteral("time per record, records 1-10,000 (us)"), QString::number(perA, 'f', 1));
        report(QStringLiteral("time per record, records %1-%2 (us)").arg(startB + 1).arg(endB),
               QString::number(perB, 'f', 1));
        report(QStringLiteral("  ratio late / early"), QString::number(perB / perA, 'f', 2),
               QStringLiteral("<= 1.5"));
        // Growth from the end of the early span to the end of the late one, so the window's fixed
        // cost and the first records stay out. By default it is spread over 199,999 records.
        report(QStringLiteral("resident memory per record, every view on (bytes)"),
               QString::number(double(rssAtB - rssAtA) / double(endB - endA), 'f', 0),
               QStringLiteral("store+table alone: see bench_core"));
    } else {
        report(QStringLiteral("capture too short for the late record span"), QStringLiteral("-"));
    }
    // What a pilot waits for after a long flight: the table export's text.
    const Clock::time_point export0 = Clock::now();
    // Builds the text in memory and writes no file, so the disk has no part in the time.
    const QByteArray exported = TableExporter::exportBytes(w.core().table());
    report(QStringLiteral("table export of %1 columns, building the text (ms)")
               .arg(w.core().table().storedColumnCount()),
           QString::number(seconds(Clock::now() - export0) * 1e3, 'f', 0),
           QStringLiteral("%1 MB").arg(double(exported.size()) / 1e6, 0, 'f', 1));
}

// The stream view alone: cost per byte at the start and after 3,000,000 bytes,
// fed in the batches the window hands it (one per 30 ms at 100x real time).
void streamViewGrowth()
{
    CompactTextView memo;
    memo.setPlainText(QStringLiteral("\n\n"));
    memo.resize(825, 425);
    memo.show();
    QString batch;
    for (int i = 0; i < 2880; ++i)
        batch += QStringLiteral(" %1").arg(i % 256, 0, 16).toUpper();
    // 100 times 960 bytes/s over 0.03 s. It has to equal the count in the loop above, because the
    // loops below measure progress by it.
    const qint64 bytesPerBatch = 2880;
    // Adds whole batches until the span is covered: 100,000 bytes take 35 batches, 100,800 bytes.
    // Early and late are both divided by the same 100,000, so the ratio is not affected. The event
    // loop runs after each batch, which brings the repaints into the time.
    auto timeSpan = [&](qint64 bytes) {
        const Clock::time_point t0 = Clock::now();
        for (qint64 done = 0; done < bytes; done += bytesPerBatch) {
            memo.appendToLastLine(batch);
            QCoreApplication::processEvents();
        }
        return seconds(Clock::now() - t0) / double(bytes) * 1e6;
    };
    const double early = timeSpan(100'000);
    // Grows the text without running the event loop between batches, as this stretch is not timed.
    for (qint64 done = 100'000; done < 3'000'000; done += bytesPerBatch)
        memo.appendToLastLine(batch);
    // Clears the repaint left by the growth above, so that it is not charged to the late span.
    QCoreApplication::processEvents();
    const double late = timeSpan(100'000);
    report(QStringLiteral("stream view, time per byte, first 100,000 bytes (us)"),
           QString::number(early, 'f', 2));
    report(QStringLiteral("stream view, time per byte, after 3,000,000 bytes (us)"),
           QString::number(late, 'f', 2));
    report(QStringLiteral("  ratio late / early"), QString::number(late / early, 'f', 2),
           QStringLiteral("<= 2"));
}

// What any reader costs on this machine: a bare poll-and-read loop, woken by
// the same writes as the program's reader. On a virtual machine each wake-up
// goes through the hypervisor and this floor alone can be a good part of the
// program's figure.
double bareReaderFloor(const Capture &capture, double durationSeconds)
{
    // A negative result means that no pseudo-terminal could be made.
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    // In its default mode a terminal holds input back until a line ends and echoes it. Raw mode
    // lets each write wake the reader as it arrives.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    std::atomic<bool> stop{false};
    std::atomic<double> readerCpu{0};
    std::thread reader([&] {
        const double cpu0 = ProcessFigures::threadCpuSeconds();
        char buffer[10];
        while (!stop) {
            pollfd ready = {slave, POLLIN, 0};
            // The 50 ms limit lets the thread notice `stop` when no more bytes come, so the join
            // below does not hang.
            if (::poll(&ready, 1, 50) > 0 && ::read(slave, buffer, sizeof buffer) < 0)
                break;
        }
        // A thread's CPU clock is read from within it, so the thread stores its own figure before
        // it ends; the join makes sure it is there to be used.
        readerCpu = ProcessFigures::threadCpuSeconds() - cpu0;
    });
    const qsizetype total =
        qMin<qsizetype>(capture.bytes.size(), qsizetype(durationSeconds * RealTimeBytesPerSecond));
    const Clock::time_point t0 = Clock::now();
    for (qsizetype offset = 0; offset < total; offset += 10) {
        // Each wake-up is reckoned from t0 and not from the previous write, so one late write does
        // not push back the rest. Ten bytes fall due about every 10.4 ms.
        std::this_thread::sleep_until(
            t0 + std::chrono::microseconds(qint64(double(offset) / RealTimeBytesPerSecond * 1e6)));
        if (::write(master, capture.bytes.constData() + offset, size_t(qMin<qsizetype>(10, total - offset))) < 0)
            break;
    }
    const double elapsed = seconds(Clock::now() - t0);
    // The reader has to be gone before its descriptor is closed.
    stop = true;
    reader.join();
    ::close(master);
    ::close(slave);
    return readerCpu / elapsed * 100;
}

// A saturated stream at real time through a pty: delay from a link status
// frame's last byte written to the bars showing it, and event-loop stalls.
void realTime(const Capture &capture, double durationSeconds, double idleSeconds, const QString &outputFile,
              bool everyView)
{
    // A pilot's usual view: the telemetry page in front, the text views off.
    const QString views = everyView ? QStringLiteral("every view on") : QStringLiteral("\"Телеметрия\" shown");
    // The window opens the slave by name, as it would a real port; the bench keeps the master and
    // writes the stream into it.
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        report(QStringLiteral("real-time run"), QStringLiteral("no pty"));
        return;
    }
    ::close(slave);

    BenchWindow w;
    w.findChild<QLineEdit *>("eTelemetryFile")->setText(outputFile);
    if (everyView)
        everyViewOn(w);
    w.show();
    if (!everyView)
        w.findChild<QTabWidget *>("pgPages")->setCurrentWidget(w.findChild<QWidget *>("pgPagesTelemetry"));
    // Choosing the port by its text is what makes the window connect. The state label then tells
    // when data can be sent.
    w.findChild<QComboBox *>("cmbComPort")->setEditText(QString::fromLatin1(name));
    auto *state = w.findChild<QLabel *>("lblConnectioState");
    QElapsedTimer wait;
    wait.start();
    while (!state->text().endsWith(QStringLiteral("получаем данные")) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // Idle CPU first: the port open, nothing arriving.
    const double idleCpu0 = ProcessFigures::cpuSeconds();
    const Clock::time_point idle0 = Clock::now();
    // A loop of its own that waits for a single timer, so the bench adds next to nothing to the
    // idle figure.
    QEventLoop idleLoop;
    QTimer::singleShot(int(idleSeconds * 1000), &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    const double idleShare = (ProcessFigures::cpuSeconds() - idleCpu0) / seconds(Clock::now() - idle0) * 100;

    const qsizetype total =
        qMin<qsizetype>(capture.bytes.size(), qsizetype(durationSeconds * RealTimeBytesPerSecond));
    // Filled by the writer thread and read by this one, in both places under writtenLock. Entry i
    // is the time at which the i-th link status frame was completely written.
    std::vector<Clock::time_point> written;
    std::mutex writtenLock;
    std::atomic<bool> done{false};
    // The writer stands in for the adapter: its CPU is not the program's.
    std::atomic<double> writerCpu{0};
    std::atomic<double> writerUser{0};
    // Nothing has been written yet, so the total starts from 0. Recording must be on before the
    // writer starts, or the first frames would be missed and each later one paired with the wrong
    // write.
    w.startRecording(0);
    std::thread writer([&] {
        // The name sets this thread apart in the table of CPU by thread, where it would otherwise
        // pass for one of the program's own.
        pthread_setname_np(pthread_self(), "bench writer");
        const Clock::time_point t0 = Clock::now();
        std::size_t nextFrame = 0;
        for (qsizetype offset = 0; offset < total; offset += 10) {
            std::this_thread::sleep_until(
                t0 + std::chrono::microseconds(qint64(double(offset) / RealTimeBytesPerSecond * 1e6)));
            const qsizetype n = qMin<qsizetype>(10, total - offset);
            // A short write ends the stream as an error does. `done` is still set after the loop,
            // so the main thread does not wait forever.
            if (::write(master, capture.bytes.constData() + offset, size_t(n)) != n)
                break;
            // Taken straight after the write, before the CPU readings, so the delay also includes
            // any time the frame waits while they are made.
            const Clock::time_point now = Clock::now();
            // Published after every write, so the main thread can subtract the writer's share
            // while the writer is still running.
            writerCpu = ProcessFigures::threadCpuSeconds();
            writerUser = ProcessFigures::userCpuSeconds(RUSAGE_THREAD);
            std::lock_guard lock(writtenLock);
            // A write may finish no frame, one or several. With frames ending at 8 and 25, the
            // write up to 10 marks the first, the one up to 20 none, and the one up to 30 the
            // second.
            while (nextFrame < capture.linkStatusEnds.size() &&
                   capture.linkStatusEnds[nextFrame] <= offset + n) {
                written.push_back(now);
                ++nextFrame;
            }
        }
        done = true;
    });

    // CPU first without the stall probe, whose own 5 ms ticks would count.
    const double quietCpu0 = ProcessFigures::cpuSeconds();
    // This and the readings around it are starting points; the figures for the quiet half are
    // differences from them.
    const double quietWriter0 = writerCpu;
    const double quietUser0 = ProcessFigures::userCpuSeconds();
    const auto quietThreads0 = ProcessFigures::cpuSecondsByThreadName();
    const double quietWriterUser0 = writerUser;
    const Clock::time_point quiet0 = Clock::now();
    QEventLoop quietLoop;
    // Half the run is measured without the probe; the stall timer has what remains of the stream.
    QTimer::singleShot(int(durationSeconds * 1000 / 2), &quietLoop, &QEventLoop::quit);
    quietLoop.exec();
    const double quietSeconds = seconds(Clock::now() - quiet0);
    const auto quietThreads = ProcessFigures::cpuSecondsByThreadName();
    const double quietProcess = ProcessFigures::cpuSeconds() - quietCpu0;
    // The program's share is the process less the writer. With 0.9 s for the process and 0.3 s for
    // the writer over 30 s, it is 2 %.
    const double quietCpu = (quietProcess - (writerCpu - quietWriter0)) / quietSeconds * 100;
    const double quietWithWriter = quietProcess / quietSeconds * 100;
    const double quietUser =
        (ProcessFigures::userCpuSeconds() - quietUser0 - (writerUser - quietWriterUser0)) / quietSeconds * 100;

    // Stalls: the longest gap between ticks of a 5 ms timer, beyond its interval.
    double longestStallMs = 0;
    Clock::time_point lastTick = Clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        // A tick that comes 47 ms after the last one counts as a stall of 42 ms. A tick on time
        // gives about zero, and the maximum keeps early ones from going below it.
        longestStallMs = std::max(longestStallMs, seconds(now - lastTick) * 1e3 - 5);
        lastTick = now;
    });
    tick.start(5);
    const double cpu0 = ProcessFigures::cpuSeconds();
    const Clock::time_point run0 = Clock::now();
    QEventLoop runLoop;
    QTimer doneCheck;
    // The writer only sets a flag, and this thread looks at it every 50 ms, so the event loop is
    // ended from its own thread.
    QObject::connect(&doneCheck, &QTimer::timeout, [&] {
        if (!done)
            return;
        // Stopped first, so that the closing half second is started only once.
        doneCheck.stop();
        QTimer::singleShot(500, &runLoop, &QEventLoop::quit); // let the last frames arrive
    });
    doneCheck.start(50);
    runLoop.exec();
    tick.stop();
    // The whole process, with the writer and the probe's ticks included, so it is not comparable
    // with the first-half figure.
    const double runCpu = (ProcessFigures::cpuSeconds() - cpu0) / seconds(Clock::now() - run0) * 100;
    // The writer uses the master end, so it must have finished before that is closed; after the
    // join the list of write times is complete too.
    writer.join();
    w.close();
    ::close(master);

    std::vector<double> delays;
    {
        std::lock_guard lock(writtenLock);
        // Times are paired by position. Frames written but not shown by the time the window closed
        // have no partner and are left out.
        const std::size_t n = std::min(written.size(), w.shown.size());
        for (std::size_t i = 0; i < n; ++i)
            delays.push_back(seconds(w.shown[i] - written[i]) * 1e3);
    }
    std::sort(delays.begin(), delays.end());
    // The delay at 99 % of the sorted list: of 2,000 delays, the one at index 1,980. A single
    // delay gives index 0, and an empty list gives -1.
    const double p99 =
        delays.empty() ? -1 : delays[std::min(delays.size() - 1, std::size_t(double(delays.size()) * 0.99))];
    report(QStringLiteral("%1: CPU with an open, idle port (% of one core, %2 s)").arg(views).arg(idleSeconds),
           QString::number(idleShare, 'f', 2), QStringLiteral("<= 0.3"));
    report(QStringLiteral("%1: CPU at the full link rate, first half (% of one core)").arg(views),
           QString::number(quietCpu, 'f', 2), everyView ? QString() : QStringLiteral("<= 2"));
    report(QStringLiteral("%1:   of which in user space (% of one core)").arg(views),
           QString::number(quietUser, 'f', 2));
    report(QStringLiteral("%1:   the same with the bench's writer thread (% of one core)").arg(views),
           QString::number(quietWithWriter, 'f', 2));
    // Where it goes, by thread; the scheduler's account, so it may differ a little.
    for (const auto &[thread, cpuSeconds] : quietThreads) {
        // A thread that started during the quiet half has no earlier reading, so its whole time
        // counts.
        const auto before = quietThreads0.find(thread);
        const double spent = cpuSeconds - (before == quietThreads0.end() ? 0.0 : before->second);
        report(QStringLiteral("%1:   thread \"%2\" (% of one core)").arg(views, QString::fromStdString(thread)),
               QString::number(spent / quietSeconds * 100, 'f', 2));
    }
    report(QStringLiteral("%1: link status frames measured").arg(views), QString::number(delays.size()));
    report(QStringLiteral("%1: frame written -> pbRx shows it, p99 (ms)").arg(views),
           QString::number(p99, 'f', 2), QStringLiteral("<= 110 (repaints 10/s)"));
    report(QStringLiteral("%1: frame written -> pbRx shows it, max (ms)").arg(views),
           QString::number(delays.empty() ? -1 : delays.back(), 'f', 2));
    report(QStringLiteral("%1: longest event-loop stall, second half (ms)").arg(views),
           QString::number(longestStallMs, 'f', 1), QStringLiteral("<= 50"));
    report(QStringLiteral("%1: CPU with the stall probe's 5 ms ticks (% of one core)").arg(views),
           QString::number(runCpu, 'f', 1));
}

// Every option passes through double, which holds whole numbers exactly up to 2^53. Text that is
// not a number becomes 0.
double argument(const QStringList &args, const QString &name, double fallback)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toDouble() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built, which reads it, and without regard to the environment, so
    // this bench does not open windows on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 records = qint64(argument(args, QStringLiteral("--records"), 210'000));
    const double realTimeSeconds = argument(args, QStringLiteral("--realtime-seconds"), 60);
    const double idleSeconds = argument(args, QStringLiteral("--idle-seconds"), 10);
    const quint64 seed = quint64(argument(args, QStringLiteral("--seed"), 7));

    QTemporaryDir dir;
    std::printf("bench_window: core and window, offscreen, every view on\n");
    // About 35 records a second; leave some room.
    const Capture capture = generate(double(records) / 30.0 + 60, seed);
    throughputAndGrowth(capture, records, dir.filePath(QStringLiteral("fast.csv")));
    streamViewGrowth();
    // A duration of 0 leaves out all the runs through a pty, the idle figures and the machine's
    // floor among them.
    if (realTimeSeconds > 0) {
        realTime(capture, realTimeSeconds, idleSeconds, dir.filePath(QStringLiteral("pilot.csv")), false);
        // Half the duration, the same length as the stretch over which realTime takes its CPU
        // figure, so the two can be set side by side.
        report(QStringLiteral("bare poll-and-read loop on the same writes (this machine's floor, %)"),
               QString::number(bareReaderFloor(capture, realTimeSeconds / 2), 'f', 2));
        // The option drops only this last run with every view on; the throughput and stream view
        // figures are still made.
        if (!args.contains(QStringLiteral("--pilot-only")))
            realTime(capture, realTimeSeconds, idleSeconds, dir.filePath(QStringLiteral("realtime.csv")), true);
    }
    return 0;
}
