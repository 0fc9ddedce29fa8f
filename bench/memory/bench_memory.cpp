// bench_memory: the peak memory (VmHWM) of the command line and of a replay
// on a long capture of the simulated receiver. Prints figures; asserts nothing.
//
//   bench_memory [--seconds N] [--seed N] [--keep FOLDER]
//
// --keep writes the files into FOLDER and leaves them there, for a closer
// look with heaptrack (bench_memory --replay FOLDER/day.dtlog).
//
// Each figure is one child process, so that each peak is its own:
// - dtelemetry-cli decode of the capture to csv: peak and wall time (goal:
//   at most 64 MB);
// - dtelemetry-cli info of the capture, of a capture made of nothing but
//   silences, and of a 1 GB sparse file without the signature;
// - a replay through the session, seeked to the end: peak after opening and
//   after the seek (goal for 24 h: at most 300 MB); the seek in one loop, then
//   by the event loop as the window's slider does (the curves read ahead come
//   in meanwhile), then once the curves read ahead are there.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "capture/CaptureFormat.h"
#include "capture/CaptureWriter.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// VmHWM of this process, in bytes.
long long peakBytes()
{
    long long kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb * 1024;
}

double mb(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

struct Child
{
    int status = -1;
    long long peak = 0;
    double wall = 0;
};

// Runs `program` with `arguments`, its output to /dev/null unless `quiet` is false.
Child run(const QString &program, const QStringList &arguments, bool quiet = true)
{
    std::vector<QByteArray> args{program.toLocal8Bit()};
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet && !freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Child child;
    rusage usage{};
    wait4(pid, &child.status, 0, &usage);
    child.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    child.peak = static_cast<long long>(usage.ru_maxrss) * 1024;
    return child;
}

// The simulator's writes, each a read of the capture at its time.
struct CaptureSink : dtsim::StreamSink
{
    CaptureSink(const dtsim::ReceiverSimulator &sim, CaptureWriter &writer) : sim(sim), writer(writer) {}
    void write(const std::uint8_t *data, std::size_t size) override
    {
        writer.append(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                      sim.timeUs() / 1000);
    }
    const dtsim::ReceiverSimulator &sim;
    CaptureWriter &writer;
};

void writeCapture(const QString &path, qint64 seconds, quint64 seed)
{
    CaptureWriter writer;
    writer.open(path, QStringLiteral("bench"), QDateTime::currentMSecsSinceEpoch(), 0);
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    CaptureSink sink(sim, writer);
    // In steps, so the simulator holds no more than a minute at a time.
    for (qint64 s = 60; s < seconds + 60; s += 60)
        sim.runUntil(std::min(s, seconds) * 1'000'000, sink);
    writer.close();
}

// 16 MB of one-byte reads, each after a silence of 2 s.
void writeGaps(const QString &path)
{
    QByteArray bytes(CaptureFormat::Magic, CaptureFormat::MagicSize);
    bytes.append(char(CaptureFormat::Version));
    bytes.append(QByteArray(CaptureFormat::StartTimeSize, '\0'));
    CaptureFormat::appendVarint(bytes, 0);
    QByteArray record(1, char(CaptureFormat::DeltaFollows << 4 | 1));
    CaptureFormat::appendVarint(record, CaptureFormat::zigzag(2000));
    record.append('\x7e');
    while (bytes.size() < 16 * 1024 * 1024)
        bytes.append(record);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void printChild(const char *what, const Child &c)
{
    std::printf("%-34s peak %7.1f MB, %6.2f s wall, exit %d\n", what, mb(c.peak), c.wall,
                WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1);
}

// How the child seeks: at once in one loop (finishSeek), or as the window's
// slider does, one slice per turn of the event loop, so the curves read ahead
// arrive in the middle; or once they have arrived.
enum class Seek { Loop, Events, AfterReadAhead };

// In the child: a replay opened and seeked to its end.
int replay(const QString &capture, Seek how)
{
    SilentView view;
    TelemetrySession session(view);
    session.setTemplateText(DefaultTemplate::outputText());
    const long long base = peakBytes();
    QString error;
    if (!session.startReplay(capture, &error) || !session.replay()) {
        std::printf("replay failed: %s\n", qPrintable(error));
        return 1;
    }
    ReplaySource *source = session.replay();
    source->pause();
    QCoreApplication::processEvents();
    if (how == Seek::AfterReadAhead) {
        while (!session.recordingSeries())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const long long opened = peakBytes();
    const auto start = std::chrono::steady_clock::now();
    bool seeking = true;
    QObject::connect(source, &ReplaySource::seekFinished, [&seeking] { seeking = false; });
    source->seek(source->durationMs());
    if (how == Seek::Loop)
        source->finishSeek();
    while (seeking)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The curves read ahead, for a seek that was faster.
    while (!session.recordingSeries())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("replay: peak %.1f MB before opening, %.1f MB opened, %.1f MB after the seek to the end "
                "(%.2f s, %lld records)\n",
                mb(base), mb(opened), mb(peakBytes()), wall,
                static_cast<long long>(session.core().records().recordCount()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--replay"))
        return replay(arguments[2], Seek::Loop);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--replay-by-events"))
        return replay(arguments[2], Seek::Events);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--replay-after-read-ahead"))
        return replay(arguments[2], Seek::AfterReadAhead);
    qint64 seconds = 86400;
    quint64 seed = 1;
    QString keep;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            seconds = arguments[i + 1].toLongLong();
        else if (arguments[i] == QLatin1String("--seed"))
            seed = arguments[i + 1].toULongLong();
        else if (arguments[i] == QLatin1String("--keep"))
            keep = arguments[i + 1];
        else
            seconds = 0;
    }
    if (seconds <= 0 || arguments.size() % 2 == 0) {
        std::fputs("usage: bench_memory [--seconds N] [--seed N] [--keep FOLDER]\n", stderr);
        return 2;
    }
    QTemporaryDir temporary;
    const QDir folder(keep.isEmpty() ? temporary.path() : keep);
    if (!keep.isEmpty())
        QDir().mkpath(keep);
    const QString capture = folder.filePath(QStringLiteral("day.dtlog"));
    writeCapture(capture, seconds, seed);
    std::printf("bench_memory: %lld s of simulated flight, capture of %lld bytes\n",
                static_cast<long long>(seconds), static_cast<long long>(QFileInfo(capture).size()));

    const QString cli = QStringLiteral(DT_CLI_PATH);
    const QString csv = folder.filePath(QStringLiteral("day.csv"));
    const Child decode = run(cli, {QStringLiteral("decode"), capture, QStringLiteral("-o"), csv});
    printChild("decode to csv:", decode);
    std::printf("%-34s %lld bytes\n", "  csv written:", static_cast<long long>(QFileInfo(csv).size()));
    printChild("info of the capture:", run(cli, {QStringLiteral("info"), capture}));

    const QString gaps = folder.filePath(QStringLiteral("gaps.dtlog"));
    writeGaps(gaps);
    const QString report = folder.filePath(QStringLiteral("gaps.txt"));
    printChild("info of 16 MB of silences:",
               run(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("\"$0\" info \"$1\" > \"$2\""), cli, gaps, report}));
    std::printf("%-34s %lld bytes\n", "  report printed:", static_cast<long long>(QFileInfo(report).size()));

    const QString sparse = folder.filePath(QStringLiteral("sparse.dtlog"));
    {
        QFile file(sparse);
        if (file.open(QIODevice::WriteOnly))
            file.resize(qint64(1) << 30);
    }
    printChild("info of a 1 GB file of zeros:", run(cli, {QStringLiteral("info"), sparse}));

    const Child session =
        run(QCoreApplication::applicationFilePath(), {QStringLiteral("--replay"), capture}, false);
    printChild("replay seeked to the end:", session);
    printChild("  the same, seek by events:",
               run(QCoreApplication::applicationFilePath(), {QStringLiteral("--replay-by-events"), capture}, false));
    printChild("  the same, after the read-ahead:",
               run(QCoreApplication::applicationFilePath(), {QStringLiteral("--replay-after-read-ahead"), capture},
                   false));
    return 0;
}
