// bench_core: the telemetry core alone on a simulated receiver's stream, with
// every view on (stream view, all packet filters, output file, table model).
// Prints a table of figures; asserts nothing.
//
//   bench_core [--records N] [--seed N] [--capture FILE]
//
// Without --capture the stream is generated in-process, ten seconds at a
// time, until N records (default 210,001) have been started; generation is
// not timed. With --capture a file written by `dtelemetry-sim --output` is
// decoded instead, as far as it goes.
//
// The same stream is then decoded again: by the core with buffered output (a
// file being decoded rather than a live port), and by the decoding layer alone,
// pass after pass, for its bytes per second (the median pass).

#include "../common/BufferSink.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "../common/ProcessFigures.h"

#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/DecoderEvents.h"
#include "decode/HubDecoder.h"
#include "decode/LinkFrameAssembler.h"
#include "decode/SensorFrameSink.h"
#include "decode/TelemetryDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// The machine may be shared with builds; the process's own CPU time is what
// the core costs, whatever else runs beside it.
double wallClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double RealTimeBytesPerSecond = 960;
constexpr qint64 ChunkSize = 10; // what the serial reader hands over at most
constexpr qint64 BlockUs = 10'000'000;
const char *const OutputTemplate =
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\r\n";

// A core's view that shows nothing; it only counts what it was asked to show.
struct CountingView : TelemetryView
{
    void AddLogLine(const QString &) override { ++calls; }
    void appendStreamText(QLatin1StringView) override { ++calls; }
    void showLinkStatus(const LinkStatus &) override { ++calls; }
    void appendPacketDumpLine(const QString &) override { ++calls; }
    void showLiveValues(const LiveValues::Texts &) override { ++calls; }
    void showHubFrameCount(int) override { ++calls; }
    qint64 calls = 0;
};

// Takes every decoder event and does nothing with it.
struct NullEvents : DecoderEvents
{
    void streamText(QLatin1StringView) override {}
    void logLine(const QString &) override {}
    void linkStatusChanged(const LinkStatus &) override {}
    void sensorFrame(int, int) override {}
    void packetDumpLine(const QString &) override {}
    void linkFrameDone() override {}
    void hubFrameCount(int) override {}
};

struct NullFrames : SensorFrameSink
{
    void sensorFrame(int, int) override {}
    void hubFrameFound(int, qint16) override {}
    void hubLogLine(const QString &) override {}
};

// Bytes per second of the median of repeated passes over `stream`, each pass
// with fresh decoding state: at least `minPasses`, and more until about
// MinSeconds of CPU time are spent, so that a short stream is timed as well.
template <typename Pass> double medianBytesPerSecond(QByteArrayView stream, Pass pass, int minPasses = 5)
{
    constexpr int MaxPasses = 1000;
    constexpr double MinSeconds = 1.0;
    std::vector<double> rates;
    double spent = 0;
    while (int(rates.size()) < minPasses || (spent < MinSeconds && int(rates.size()) < MaxPasses)) {
        const double start = ProcessFigures::processCpuSeconds();
        pass(stream);
        const double seconds = ProcessFigures::processCpuSeconds() - start;
        spent += seconds;
        rates.push_back(double(stream.size()) / std::max(seconds, 1e-9));
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

// The decoder as the core drives it, in chunks, its events going nowhere.
double decoderBytesPerSecond(QByteArrayView stream)
{
    return medianBytesPerSecond(stream, [=](QByteArrayView bytes) {
        NullEvents events;
        TelemetryDecoder decoder(events);
        for (qint64 at = 0; at < bytes.size(); at += ChunkSize)
            decoder.decodeChunk(bytes.sliced(at, std::min(ChunkSize, bytes.size() - at)));
    });
}

// The link frame assembler and the hub decoder alone: frames cut and escapes
// undone, sensor frames found, nothing formatted or reported.
double linkAndHubBytesPerSecond(QByteArrayView stream)
{
    return medianBytesPerSecond(stream, [](QByteArrayView bytes) {
        NullFrames frames;
        LinkFrameAssembler assembler;
        HubDecoder hub;
        for (const char c : bytes) {
            const auto b = quint8(c);
            // As the decoder drives it: the usual byte takes the short path.
            if (!assembler.feedOrdinary(b) && assembler.feed(b).complete) {
                if (assembler.frame().type() == LinkFrame::TypeUserData) {
                    try {
                        hub.decodeUserData(assembler.frame(), frames);
                    } catch (const RangeCheckError &) {
                    }
                }
                assembler.clearFrame();
            }
            assembler.commitByte(b);
        }
    });
}

// The moment (decode time so far) and resident size when a record was started.
struct Mark
{
    qint64 record;
    std::optional<double> seconds;
    qint64 resident = 0;
};

class Run
{
public:
    Run(TelemetryCore &core, std::vector<Mark> &marks) : m_core(core), m_marks(marks) {}

    void decode(QByteArrayView stream)
    {
        const double start = ProcessFigures::processCpuSeconds();
        const double wallStart = wallClock();
        for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
            m_core.decodeChunk(stream.sliced(at, std::min(ChunkSize, stream.size() - at)));
            if (m_next < m_marks.size() && m_core.records().currentRecordIndex() >= m_marks[m_next].record)
                mark(start);
        }
        m_seconds += ProcessFigures::processCpuSeconds() - start;
        m_wallSeconds += wallClock() - wallStart;
        m_bytes += stream.size();
    }

    bool done() const { return m_next == m_marks.size(); }
    double seconds() const { return m_seconds; }
    double wallSeconds() const { return m_wallSeconds; }
    qint64 bytes() const { return m_bytes; }

private:
    void mark(double blockStart)
    {
        const double now = m_seconds + ProcessFigures::processCpuSeconds() - blockStart;
        while (m_next < m_marks.size() && m_core.records().currentRecordIndex() >= m_marks[m_next].record) {
            m_marks[m_next].seconds = now;
            m_marks[m_next].resident = ProcessFigures::residentBytes();
            ++m_next;
        }
    }

    TelemetryCore &m_core;
    std::vector<Mark> &m_marks;
    size_t m_next = 0;
    double m_seconds = 0;
    double m_wallSeconds = 0;
    qint64 m_bytes = 0;
};

QString figure(std::optional<double> v, const char *unit, int precision = 2)
{
    return v ? QString::number(*v, 'f', precision) + QLatin1String(unit) : QStringLiteral("n/a");
}

void row(const QString &name, const QString &measured, const QString &target = {})
{
    std::printf("| %-62s | %-32s | %-9s |\n", qPrintable(name), qPrintable(measured), qPrintable(target));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 lastRecord = 210'001;
    quint64 seed = 1;
    QString capturePath;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--records"))
            lastRecord = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--capture"))
            capturePath = args[i + 1];
    }

    // Other work on the machine slows every figure; say how much there was.
    QByteArray loadAverage;
    {
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            loadAverage = load.readAll().split(' ').mid(0, 3).join(' ');
    }

    QTemporaryDir dir;
    const QString outputPath = dir.filePath(QStringLiteral("telemetry.csv"));
    CountingView view;
    TelemetryCore core(view);
    core.decoder().setStreamEnabled(true);
    core.decoder().setPacketFilters({true, true, true});
    core.setTelemetryFileName(outputPath);
    core.startOutput(outputPath, QString::fromLatin1(OutputTemplate));

    // Records 1 to 10,000 against the same count 200,000 records later.
    // A short smoke run (--records below 20,002) leaves the late figures out.
    lastRecord = std::max<qint64>(lastRecord, 2);
    const qint64 earlyEnd = std::min<qint64>(10'001, lastRecord);
    const qint64 lateStart = std::max<qint64>(lastRecord - 10'000, earlyEnd);
    std::vector<Mark> marks{{1, {}, 0}, {earlyEnd, {}, 0}, {lateStart, {}, 0}, {lastRecord, {}, 0}};

    Run run(core, marks);
    QByteArray stream;
    qint64 streamEndUs = 0;
    if (!capturePath.isEmpty()) {
        QFile capture(capturePath);
        if (!capture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_core: cannot read %s\n", qPrintable(capturePath));
            return 1;
        }
        stream = capture.readAll();
        run.decode(stream);
    } else {
        dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
        BufferSink block;
        while (!run.done()) {
            block.bytes.clear();
            sim.runUntil(sim.timeUs() + BlockUs, block);
            run.decode(block.bytes);
        }
        streamEndUs = sim.timeUs();
    }

    const auto perRecord = [&](const Mark &from, const Mark &to) -> std::optional<double> {
        if (!from.seconds || !to.seconds || to.record == from.record)
            return std::nullopt;
        return (*to.seconds - *from.seconds) / double(to.record - from.record) * 1e6;
    };
    const std::optional<double> early = perRecord(marks[0], marks[1]);
    const std::optional<double> late = perRecord(marks[2], marks[3]);
    std::optional<double> ratio;
    if (early && late)
        ratio = *late / *early;
    std::optional<double> memory;
    if (marks[1].seconds && marks[3].seconds && marks[3].record > marks[1].record)
        memory = double(marks[3].resident - marks[1].resident) / double(marks[3].record - marks[1].record);
    const double bytesPerSecond = double(run.bytes()) / run.seconds();
    const double wallBytesPerSecond = double(run.bytes()) / run.wallSeconds();

    std::printf("bench_core: core alone, stream view and all packet filters on, output file and table model, "
                "%s; load average at start %s\n\n",
                capturePath.isEmpty() ? qPrintable(QStringLiteral("generated stream, seed %1").arg(seed))
                                      : qPrintable(capturePath),
                loadAverage.constData());
    row(QStringLiteral("figure"), QStringLiteral("measured"), QStringLiteral("target"));
    std::printf("|%s|%s|%s|\n", QByteArray(64, '-').constData(), QByteArray(34, '-').constData(),
                QByteArray(11, '-').constData());
    row(QStringLiteral("throughput, multiple of real time (960 B/s), CPU time"),
        QString::number(bytesPerSecond / RealTimeBytesPerSecond, 'f', 0) + QLatin1Char('x'),
        QStringLiteral(">= 10000x"));
    row(QStringLiteral("throughput, multiple of real time, wall clock"),
        QString::number(wallBytesPerSecond / RealTimeBytesPerSecond, 'f', 0) + QLatin1Char('x'));
    row(QStringLiteral("bytes per second, CPU time"),
        QString::number(bytesPerSecond / 1e6, 'f', 2) + QStringLiteral(" MB/s"));
    row(QStringLiteral("CPU time per record, records 1-%1").arg(earlyEnd - 1), figure(early, " us", 3));
    const auto records = [](qint64 from, qint64 to) {
        return to < from ? QStringLiteral("(run too short)")
                         : QStringLiteral("records %1-%2").arg(from).arg(to);
    };
    row(QStringLiteral("CPU time per record, ") + records(lateStart, lastRecord - 1), figure(late, " us", 3));
    row(QStringLiteral("late / early time per record"), figure(ratio, "x"), QStringLiteral("<= 1.5x"));
    row(QStringLiteral("resident growth per presented record, ") + records(earlyEnd, lastRecord - 1),
        figure(memory, " B", 0), QStringLiteral("<= 512 B"));
    row(QStringLiteral("records / bytes decoded / decode time"), QStringLiteral("%1 / %2 / %3 s")
                                                                         .arg(core.records().recordCount())
                                                                         .arg(run.bytes())
                                                                         .arg(run.seconds(), 0, 'f', 2) +
                                                                     QStringLiteral(" CPU"));
    row(QStringLiteral("view calls / output file bytes"),
        QStringLiteral("%1 / %2").arg(view.calls).arg(QFileInfo(outputPath).size()));

    // The stream is made again for the runs below, rather than kept during the
    // first, whose resident growth per record it would spoil.
    if (capturePath.isEmpty()) {
        dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
        BufferSink whole;
        while (sim.timeUs() < streamEndUs)
            sim.runUntil(sim.timeUs() + BlockUs, whole);
        stream = std::move(whole.bytes);
    }

    // The same stream again, decoded as a file would be: output buffered.
    // Each pass starts a fresh core; the median pass is the figure.
    const QString bufferedPath = dir.filePath(QStringLiteral("buffered.csv"));
    const auto bufferedPass = [&](QByteArrayView bytes) {
        QFile::remove(bufferedPath);
        SilentView bufferedView;
        TelemetryCore buffered(bufferedView);
        buffered.decoder().setStreamEnabled(true);
        buffered.decoder().setPacketFilters({true, true, true});
        buffered.setTelemetryFileName(bufferedPath);
        buffered.setBufferedOutput(true);
        buffered.startOutput(bufferedPath, QString::fromLatin1(OutputTemplate));
        for (qint64 at = 0; at < bytes.size(); at += ChunkSize)
            buffered.decodeChunk(bytes.sliced(at, std::min(ChunkSize, bytes.size() - at)));
        buffered.flushOutput();
    };
    const double bufferedBytesPerSecond = medianBytesPerSecond(stream, bufferedPass, 3);
    const auto fileBytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    row(QStringLiteral("throughput, buffered output (a file decoded), CPU time, median"),
        QString::number(bufferedBytesPerSecond / RealTimeBytesPerSecond, 'f', 0) + QLatin1Char('x'),
        QStringLiteral(">= 10000x"));
    row(QStringLiteral("buffered output file equal to the one-write-per-record file"),
        fileBytes(bufferedPath) == fileBytes(outputPath) ? QStringLiteral("yes") : QStringLiteral("NO"));

    const auto megabytes = [](double bytesPerSecond) {
        return QString::number(bytesPerSecond / 1e6, 'f', 1) + QStringLiteral(" MB/s");
    };
    row(QStringLiteral("decoding only, median pass, CPU time:"), QString());
    row(QStringLiteral("  link frames and hub stream alone"), megabytes(linkAndHubBytesPerSecond(stream)));
    row(QStringLiteral("  TelemetryDecoder, events ignored"), megabytes(decoderBytesPerSecond(stream)));
    return 0;
}
