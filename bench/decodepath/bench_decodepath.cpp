// bench_decodepath: the decoding paths side by side, in instructions per
// input byte (counted under callgrind, which repeats exactly on a shared
// machine) and CPU time per byte, on the simulator's flight, its range
// check walk and the flight as Betaflight encodes it (--sender betaflight),
// or on a capture given with --capture. Prints a table; asserts
// nothing.
//
//   bench_decodepath [--seconds N] [--seed N] [--capture FILE] [--passes N] [--no-callgrind]
//
// Each path decodes the same chunks, stamped as the simulator wrote them:
//   link+hub   frames to a subscriber, nothing else kept
//   records    the records besides (what `dtelemetry-cli info` needs)
//   template   records and the template's output file (an export)
//   seek       the live core as a replay's seek drives it, table and output file on
//   live       the live core with its view, table and output file, as the port drives it
// The first three go both through TelemetryCore, as the offline work ran
// before, and through BatchCore, which it runs on now.
//
// When valgrind is installed the program runs itself once more under
// callgrind, each path once between client requests, and reads the counts
// from callgrind's dumps.

#include "../common/CallgrindDumps.h"
#include "../common/ProcessFigures.h"
#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "core/BatchCore.h"
#include "core/DefaultTemplate.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/TelemetrySubscriber.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using Chunks = std::vector<SimulatedFlight::Chunk>;

struct Stream
{
    QString name;
    Chunks chunks;
    qint64 bytes = 0;
};

// Takes every call and keeps a count, so nothing is optimised away.
struct NullView : TelemetryView
{
    void AddLogLine(const QString &) override { ++calls; }
    void appendStreamText(QLatin1StringView) override { ++calls; }
    void showLinkStatus(const LinkStatus &) override { ++calls; }
    void appendPacketDumpLine(const QString &) override { ++calls; }
    void showLiveValues(const LiveValues::Texts &) override { ++calls; }
    void showHubFrameCount(int) override { ++calls; }
    qint64 calls = 0;
};

struct FrameCounter : TelemetrySubscriber
{
    void hubFrame(const HubFrameSample &s) override { hub += s.value; }
    void linkFrame(const LinkFrameSample &s) override { link += s.a1; }
    qint64 hub = 0;
    qint64 link = 0;
};

enum class Path { LinkHub, Records, Template, Seek, Live };
enum class Core { Telemetry, Batch };

struct Run
{
    Path path;
    Core core;
    const char *name;
};

const Run Runs[] = {
    {Path::LinkHub, Core::Telemetry, "link+hub, TelemetryCore"},
    {Path::LinkHub, Core::Batch, "link+hub, BatchCore"},
    {Path::Records, Core::Telemetry, "records, TelemetryCore"},
    {Path::Records, Core::Batch, "records, BatchCore"},
    {Path::Template, Core::Telemetry, "template, TelemetryCore"},
    {Path::Template, Core::Batch, "template, BatchCore"},
    {Path::Seek, Core::Telemetry, "seek, TelemetryCore quiet"},
    {Path::Live, Core::Telemetry, "live, TelemetryCore"},
};

// One pass over the stream; the cores are made before `measure` starts and
// taken down after it ends. Returns a figure that depends on the work done.
template <typename Measure> qint64 pass(const Run &run, const Stream &stream, const QString &outputPath,
                                        Measure measure)
{
    NullView view;
    FrameCounter counter;
    qint64 clockMs = 0;
    const auto clock = [&clockMs] { return clockMs; };
    const QString templateText = DefaultTemplate::outputText();
    const bool output = run.path != Path::LinkHub && run.path != Path::Records;
    QFile::remove(outputPath);

    if (run.core == Core::Batch) {
        BatchCore core(view, clock);
        core.addSubscriber(&counter);
        core.setRecordsKept(run.path != Path::LinkHub);
        core.startMsCounter(0);
        if (output) {
            core.setTelemetryFileName(outputPath);
            core.setBufferedOutput(true);
            core.startOutput(outputPath, templateText);
        }
        measure([&] {
            for (const SimulatedFlight::Chunk &chunk : stream.chunks) {
                clockMs = chunk.ms;
                core.decodeChunk(chunk.bytes, chunk.ms);
            }
            core.flushOutput();
        });
        return counter.hub + counter.link + core.records().recordCount() + view.calls;
    }
    TelemetryCore core(view, clock);
    core.addSubscriber(&counter);
    core.startMsCounter(0);
    if (output) {
        core.setTelemetryFileName(outputPath);
        // A live port writes every record at once; a file being decoded batches them.
        core.setBufferedOutput(run.path != Path::Live);
        core.startOutput(outputPath, templateText);
    }
    measure([&] {
        // Two loops, so that the live one is the loop the live core always had.
        if (run.path == Path::Seek) {
            for (const SimulatedFlight::Chunk &chunk : stream.chunks) {
                clockMs = chunk.ms;
                core.decodeChunkQuietly(chunk.bytes, chunk.ms);
            }
        } else {
            for (const SimulatedFlight::Chunk &chunk : stream.chunks) {
                clockMs = chunk.ms;
                core.decodeChunk(chunk.bytes, chunk.ms);
            }
        }
        core.flushOutput();
    });
    return counter.hub + counter.link + core.records().recordCount() + view.calls;
}

QString dumpName(const Run &run, const Stream &stream)
{
    return QString::fromLatin1(run.name) + QLatin1Char('|') + stream.name;
}

// Under callgrind: each run once, counted from its first chunk to its flush.
void countUnderCallgrind(const std::vector<Stream> &streams, const QString &outputPath)
{
    for (const Stream &stream : streams) {
        for (const Run &run : Runs) {
            pass(run, stream, outputPath, [&](auto work) {
                const QByteArray name = dumpName(run, stream).toUtf8();
                CallgrindDumps::count(name.constData(), work);
            });
        }
    }
}

// Runs this program under callgrind with the same stream options; empty when it cannot.
std::map<QString, qint64> callgrindCounts(const QStringList &streamArgs)
{
    return CallgrindDumps::runSelf(QStringList{QStringLiteral("--under-callgrind")} + streamArgs);
}

Stream simulated(const QString &name, const SimulatedFlight &flight)
{
    Stream stream{name, flight.chunks, 0};
    for (const SimulatedFlight::Chunk &chunk : stream.chunks)
        stream.bytes += chunk.bytes.size();
    return stream;
}

std::vector<Stream> makeStreams(quint64 seed, qint64 seconds, const QString &capture)
{
    std::vector<Stream> streams;
    if (!capture.isEmpty()) {
        CaptureReader reader(capture);
        Stream stream{QFileInfo(capture).fileName(), {}, 0};
        CaptureReader::Record record;
        while (reader.next(record)) {
            stream.chunks.push_back({record.receivedMs, record.bytes.toByteArray()});
            stream.bytes += record.bytes.size();
        }
        streams.push_back(stream);
        return streams;
    }
    streams.push_back(simulated(QStringLiteral("flight"), SimulatedFlight::run(seed, seconds * 1000)));
    streams.push_back(simulated(QStringLiteral("walk-away"), SimulatedFlight::walkAway(seed, seconds * 1000)));
    streams.push_back(simulated(QStringLiteral("betaflight"), SimulatedFlight::betaflight(seed, seconds * 1000)));
    return streams;
}

// CPU ns per byte, the median of `passes`.
double nsPerByte(const Run &run, const Stream &stream, const QString &outputPath, int passes)
{
    std::vector<double> figures;
    for (int i = 0; i < passes; ++i) {
        double seconds = 0;
        pass(run, stream, outputPath, [&](auto work) {
            const double start = ProcessFigures::userCpuSeconds();
            work();
            seconds = ProcessFigures::userCpuSeconds() - start;
        });
        figures.push_back(seconds * 1e9 / double(std::max<qint64>(stream.bytes, 1)));
    }
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 seconds = 600;
    quint64 seed = 1;
    int passes = 5;
    QString capture;
    bool underCallgrind = false;
    bool callgrind = true;
    QStringList streamArgs;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toLongLong();
            streamArgs << arg << args[i];
        } else if (arg == QLatin1String("--seed") && hasValue) {
            seed = args[++i].toULongLong();
            streamArgs << arg << args[i];
        } else if (arg == QLatin1String("--capture") && hasValue) {
            capture = args[++i];
            streamArgs << arg << args[i];
        } else if (arg == QLatin1String("--passes") && hasValue) {
            passes = std::max(1, args[++i].toInt());
        } else if (arg == QLatin1String("--no-callgrind")) {
            callgrind = false;
        } else if (arg == QLatin1String("--under-callgrind")) {
            underCallgrind = true;
        } else {
            std::fprintf(stderr, "usage: bench_decodepath [--seconds N] [--seed N] [--capture FILE] "
                                 "[--passes N] [--no-callgrind]\n");
            return 2;
        }
    }

    const std::vector<Stream> streams = makeStreams(seed, seconds, capture);
    QTemporaryDir dir;
    const QString outputPath = dir.filePath(QStringLiteral("output.txt"));
    if (underCallgrind) {
        countUnderCallgrind(streams, outputPath);
        return 0;
    }

    const std::map<QString, qint64> counts = callgrind ? callgrindCounts(streamArgs) : std::map<QString, qint64>{};
    if (counts.empty())
        std::printf("callgrind: %s; CPU time only\n",
                    !callgrind ? "not asked for" : DT_HAVE_CALLGRIND ? "valgrind not found or failed"
                                                                     : "built without valgrind/callgrind.h");
    for (const Stream &stream : streams) {
        std::printf("\n%s: %lld bytes in %zu chunks\n", qUtf8Printable(stream.name),
                    static_cast<long long>(stream.bytes), stream.chunks.size());
        std::printf("  %-28s %14s %10s\n", "path", "instr/byte", "ns/byte");
        for (const Run &run : Runs) {
            const auto found = counts.find(dumpName(run, stream));
            const QString instructions =
                found == counts.end() ? QStringLiteral("—")
                                      : QString::number(double(found->second) / double(stream.bytes), 'f', 1);
            std::printf("  %-28s %14s %10.1f\n", run.name, qUtf8Printable(instructions),
                        nsPerByte(run, stream, outputPath, passes));
        }
    }
    return 0;
}
