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

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "../common/ProcessFigures.h"

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>

namespace {

// The machine may be shared with builds; the process's own CPU time is what
// the core costs, whatever else runs beside it.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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

// Counts what the window would be asked to show, and does nothing else.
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

struct BufferSink : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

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
        const double start = cpuSeconds();
        const double wallStart = wallClock();
        for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
            m_core.decodeChunk(stream.sliced(at, std::min(ChunkSize, stream.size() - at)));
            if (m_next < m_marks.size() && m_core.records().currentRecordIndex() >= m_marks[m_next].record)
                mark(start);
        }
        m_seconds += cpuSeconds() - start;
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
        const double now = m_seconds + cpuSeconds() - blockStart;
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

    QTemporaryDir dir;
    const QString outputPath = dir.filePath(QStringLiteral("telemetry.csv"));
    NullView view;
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
    if (!capturePath.isEmpty()) {
        QFile capture(capturePath);
        if (!capture.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_core: cannot read %s\n", qPrintable(capturePath));
            return 1;
        }
        const QByteArray stream = capture.readAll();
        run.decode(stream);
    } else {
        dtsim::ReceiverSimulator sim(seed);
        BufferSink block;
        while (!run.done()) {
            block.bytes.clear();
            sim.runUntil(sim.timeUs() + BlockUs, block);
            run.decode(block.bytes);
        }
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
                "%s\n\n",
                capturePath.isEmpty() ? qPrintable(QStringLiteral("generated stream, seed %1").arg(seed))
                                      : qPrintable(capturePath));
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
    return 0;
}
