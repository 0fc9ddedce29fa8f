// bench_capture: writes a simulated flight's capture the way the serial reader
// does (reads of 1 to 10 bytes at 960 bytes/s, each stamped), then reads it
// back. Prints a table of figures; asserts nothing.
//
//   bench_capture [--seconds N] [--runs N] [--seed N]
//
// N seconds of stream (default 3600) are generated in memory first, not timed.
// Then the capture's cost is set beside the core's: a simulated flight's reads
// are decoded by a core writing its output file, as a live port does, and
// appended to a capture, each timed in CPU time.

#include "../common/BufferSink.h"
#include "../common/ProcessFigures.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "core/TelemetryCore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double RealTimeBytesPerSecond = 960;

double wallClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Stream
{
    QByteArray bytes;
    // The end of each read in `bytes` and when it was received.
    std::vector<qint64> ends;
    std::vector<qint64> stampsMs;
};

// Random reads of 1 to 10 bytes over `bytes`, stamped at the link's rate.
void cutIntoReads(Stream &stream, QRandomGenerator &random)
{
    const qint64 total = stream.bytes.size();
    for (qint64 end = 0; end < total;) {
        end = std::min(total, end + random.bounded(1, 11));
        stream.ends.push_back(end);
        stream.stampsMs.push_back(end * 1000 / qint64(RealTimeBytesPerSecond));
    }
}

// The simulator's flight: what the capture and the core see on a real link.
Stream simulateFlight(qint64 seconds, quint64 seed)
{
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(seconds * 1'000'000, sink);
    Stream stream;
    stream.bytes = sink.bytes;
    QRandomGenerator random(seed);
    cutIntoReads(stream, random);
    return stream;
}

// CPU seconds of a live core (output file written record by record) over the reads.
double coreCpuSeconds(const Stream &stream, const QString &outputPath)
{
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core(view, [&clockMs] { return clockMs; });
    core.setTelemetryFileName(outputPath);
    core.startOutput(outputPath, DefaultTemplate::outputText());
    const double start = ProcessFigures::processCpuSeconds();
    qint64 begin = 0;
    for (size_t i = 0; i < stream.ends.size(); ++i) {
        clockMs = stream.stampsMs[i];
        core.decodeChunk(stream.bytes.sliced(begin, stream.ends[i] - begin), clockMs);
        begin = stream.ends[i];
    }
    return ProcessFigures::processCpuSeconds() - start;
}

Stream simulate(qint64 seconds, quint64 seed)
{
    QRandomGenerator random(seed);
    Stream stream;
    stream.bytes.resize(seconds * qint64(RealTimeBytesPerSecond));
    for (char &c : stream.bytes)
        c = char(random.bounded(256));
    cutIntoReads(stream, random);
    return stream;
}

// Seconds of `clock` the whole write takes, close included.
double writeCapture(const Stream &stream, const QString &path, double (*clock)() = &wallClock)
{
    const double start = clock();
    CaptureWriter writer;
    QFile::remove(path);
    if (!writer.open(path, QStringLiteral("/dev/ttyUSB0"), 0, 0)) {
        std::fprintf(stderr, "bench_capture: %s\n", qPrintable(writer.failureText()));
        return 0;
    }
    qint64 begin = 0;
    for (size_t i = 0; i < stream.ends.size(); ++i) {
        writer.append(QByteArrayView(stream.bytes.constData() + begin, stream.ends[i] - begin),
                      stream.stampsMs[i]);
        begin = stream.ends[i];
    }
    const QString failure = writer.close();
    if (!failure.isEmpty())
        std::fprintf(stderr, "bench_capture: %s\n", qPrintable(failure));
    return clock() - start;
}

// Seconds to open the file and play every record; `bytes` gets what was played.
double readCapture(const QString &path, qint64 &bytes)
{
    const double start = wallClock();
    CaptureReader reader(path);
    bytes = 0;
    quint32 sum = 0;
    CaptureReader::Record record;
    while (reader.next(record)) {
        bytes += record.bytes.size();
        sum += quint32(record.receivedMs) + quint8(record.bytes.front());
    }
    const double seconds = wallClock() - start;
    volatile quint32 keep = sum;
    (void)keep;
    if (!reader.isValid() || !reader.warnings().isEmpty())
        std::fprintf(
            stderr, "bench_capture: %s\n",
            qPrintable(reader.isValid() ? reader.warnings().join(QLatin1Char('\n')) : reader.errorText()));
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void row(const QString &name, const QString &measured, const QString &target = {})
{
    std::printf("| %-50s | %-32s | %-9s |\n", qPrintable(name), qPrintable(measured), qPrintable(target));
}

QString megabytesPerSecond(double bytes, double seconds)
{
    return QString::number(bytes / seconds / 1e6, 'f', 1) + QStringLiteral(" MB/s (") +
           QString::number(bytes / seconds / RealTimeBytesPerSecond, 'f', 0) + QStringLiteral("x real time)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 seconds = 3600;
    int runs = 5;
    quint64 seed = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = std::max<qint64>(1, args[i + 1].toLongLong());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toULongLong();
    }

    const Stream stream = simulate(seconds, seed);
    const double rawBytes = double(stream.bytes.size());
    QTemporaryDir dir;
    std::vector<double> writes;
    std::vector<double> reads;
    qint64 fileBytes = 0;
    qint64 played = 0;
    for (int run = 0; run < runs; ++run) {
        const QString path = dir.filePath(QStringLiteral("flight_%1.dtlog").arg(run));
        writes.push_back(writeCapture(stream, path));
        fileBytes = QFileInfo(path).size();
        reads.push_back(readCapture(path, played));
    }

    std::printf("bench_capture: %lld s of stream, %zu reads of 1-10 bytes, %lld bytes, median of %d runs\n\n",
                seconds, stream.ends.size(), qint64(rawBytes), runs);
    row(QStringLiteral("figure"), QStringLiteral("measured"), QStringLiteral("target"));
    std::printf("|%s|%s|%s|\n", QByteArray(52, '-').constData(), QByteArray(34, '-').constData(),
                QByteArray(11, '-').constData());
    row(QStringLiteral("writing, wall clock"), megabytesPerSecond(rawBytes, median(writes)));
    row(QStringLiteral("reading (open, check, play every record)"),
        megabytesPerSecond(rawBytes, median(reads)));
    row(QStringLiteral("reading time per hour of stream"),
        QString::number(median(reads) * 1000 * 3600 / double(seconds), 'f', 1) + QStringLiteral(" ms"),
        QStringLiteral("< 100 ms"));
    row(QStringLiteral("bytes on disk per received byte"),
        QString::number(double(fileBytes) / rawBytes, 'f', 3), QStringLiteral("<= 1.5"));
    row(QStringLiteral("file bytes / bytes played back"),
        QStringLiteral("%1 / %2").arg(fileBytes).arg(played));

    // The capture beside the core, on the simulator's flight.
    const Stream flight = simulateFlight(std::min<qint64>(seconds, 600), seed);
    std::vector<double> coreTimes;
    std::vector<double> captureTimes;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(dir.filePath(QStringLiteral("telemetry.csv")));
        coreTimes.push_back(coreCpuSeconds(flight, dir.filePath(QStringLiteral("telemetry.csv"))));
        captureTimes.push_back(writeCapture(flight, dir.filePath(QStringLiteral("flight.dtlog")),
                                            &ProcessFigures::processCpuSeconds));
    }
    const double flightBytes = double(flight.bytes.size());
    const auto nsPerByte = [flightBytes](double s) {
        return QString::number(s * 1e9 / flightBytes, 'f', 1) + QStringLiteral(" ns");
    };
    std::printf("\nsimulated flight, %lld bytes in %zu reads, CPU time, median of %d runs\n",
                qint64(flightBytes), flight.ends.size(), runs);
    row(QStringLiteral("core (output file live), per byte"), nsPerByte(median(coreTimes)));
    row(QStringLiteral("capture appends, per byte"), nsPerByte(median(captureTimes)));
    row(QStringLiteral("capture / core"),
        QString::number(100 * median(captureTimes) / median(coreTimes), 'f', 1) + QStringLiteral(" %"),
        QStringLiteral("<= 5 %"));
    return 0;
}
