// bench_cli: what the command line and the replay cost on an hour's capture of
// the simulated receiver. Prints figures; asserts nothing.
//
//   bench_cli [--seconds N] [--runs N] [--seed N]
//
// - decode of the capture to each format: CPU time and the multiple of the
//   recording's own time (goal for csv: at least 10,000x); and to the alarm
//   journal its replay raises, ticked every 50 ms of it as the window does;
// - the capture's overhead on the core: CPU time per byte decoding the reads
//   alone, and with a capture writer appending each read first (goal: at
//   most 5 %);
// - a replay's seek to the end of the hour, and back to its middle (goal for
//   the end: at most 1 s);
// - dtelemetry-cli decode -o - as a program: the wall time from its start to
//   the first byte on the pipe (goal: 0.1 s), and to its end.
// Each figure is the best of --runs runs; the machine may be shared.

#include "../common/ProcessFigures.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "alarmwatch/RecordingAlarms.h"
#include "capture/CaptureWriter.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "export/ExportJob.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing
{
    double cpu = 1e300;
    double wall = 1e300;
};

// The best CPU and wall times of `runs` runs of `work`.
Timing best(int runs, const std::function<void()> &work)
{
    Timing t;
    for (int i = 0; i < runs; ++i) {
        const double cpu = ProcessFigures::processCpuSeconds();
        const double wall = wallSeconds();
        work();
        t.cpu = std::min(t.cpu, ProcessFigures::processCpuSeconds() - cpu);
        t.wall = std::min(t.wall, wallSeconds() - wall);
    }
    return t;
}

// The simulator's writes, as a serial reader would have read them.
struct Reads : dtsim::StreamSink
{
    explicit Reads(const dtsim::ReceiverSimulator &sim) : sim(sim) {}
    void write(const std::uint8_t *data, std::size_t size) override
    {
        starts.push_back(bytes.size());
        stamps.push_back(sim.timeUs() / 1000);
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArrayView read(std::size_t i) const
    {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        return QByteArrayView(bytes.constData() + starts[i], end - starts[i]);
    }

    const dtsim::ReceiverSimulator &sim;
    QByteArray bytes;
    std::vector<qsizetype> starts;
    std::vector<qint64> stamps;
};

struct Options
{
    qint64 seconds = 3600;
    int runs = 3;
    quint64 seed = 1;
};

bool parse(const QStringList &arguments, Options &o)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        bool ok = false;
        const qint64 value = arguments[i + 1].toLongLong(&ok);
        if (!ok || value <= 0)
            return false;
        if (arguments[i] == QLatin1String("--seconds"))
            o.seconds = value;
        else if (arguments[i] == QLatin1String("--runs"))
            o.runs = int(value);
        else if (arguments[i] == QLatin1String("--seed"))
            o.seed = quint64(value);
        else
            return false;
    }
    return arguments.size() % 2 == 1;
}

void decodeFormats(const QString &capture, qint64 seconds, int runs, const QString &folder)
{
    for (const ExportFormat::Kind format : {ExportFormat::Csv, ExportFormat::Template, ExportFormat::Gpx,
                                            ExportFormat::Kml, ExportFormat::Jsonl}) {
        qint64 size = 0;
        const Timing t = best(runs, [&] {
            const QString target = QDir(folder).filePath(QStringLiteral("out.") + ExportFormat::name(format));
            ExportJob job(std::make_unique<CaptureReader>(capture), capture, format,
                          DefaultTemplate::outputText());
            QString error;
            if (!job.begin(target, &error) || (job.run(), !job.finish(&error)))
                std::printf("  %s failed: %s\n", qPrintable(ExportFormat::name(format)), qPrintable(error));
            size = QFileInfo(target).size();
        });
        std::printf("decode to %-9s %7.3f s CPU (%.3f s wall): %8.0fx real time, %lld bytes written\n",
                    qPrintable(ExportFormat::name(format) + QLatin1Char(':')), t.cpu, t.wall,
                    double(seconds) / t.cpu, static_cast<long long>(size));
    }
}

void decodeAlarms(const QString &capture, qint64 seconds, int runs)
{
    qsizetype lines = 0;
    const Timing t = best(runs, [&] {
        RecordingAlarms alarms{AlarmSettings()};
        QString error;
        if (!alarms.open(capture, &error))
            std::printf("  alarms failed: %s\n", qPrintable(error));
        while (alarms.step(10'000)) {
        }
        lines = alarms.journal().size();
    });
    std::printf("decode to %-9s %7.3f s CPU (%.3f s wall): %8.0fx real time, %lld journal lines\n",
                "alarms:", t.cpu, t.wall, double(seconds) / t.cpu, static_cast<long long>(lines));
}

void captureOverhead(const Reads &reads, int runs, const QString &folder)
{
    const auto decodeAll = [&](bool capturing) {
        SilentView view;
        TelemetryCore core(view);
        CaptureWriter writer;
        if (capturing) {
            const QString path = QDir(folder).filePath(QStringLiteral("overhead.dtlog"));
            QFile::remove(path);
            writer.open(path, QStringLiteral("bench"), 0, 0);
        }
        for (std::size_t i = 0; i < reads.starts.size(); ++i) {
            if (capturing)
                writer.append(reads.read(i), reads.stamps[i]);
            core.decodeChunk(reads.read(i), reads.stamps[i]);
        }
        writer.close();
    };
    // Alternated, so that a busy spell of the machine hits both alike.
    Timing without, with;
    for (int i = 0; i < runs; ++i) {
        const Timing a = best(1, [&] { decodeAll(false); });
        const Timing b = best(1, [&] { decodeAll(true); });
        without.cpu = std::min(without.cpu, a.cpu);
        with.cpu = std::min(with.cpu, b.cpu);
    }
    const double bytes = double(reads.bytes.size());
    std::printf("core per byte:       %7.1f ns without capture, %.1f ns with a capture writer: %+.1f %%\n",
                without.cpu / bytes * 1e9, with.cpu / bytes * 1e9, (with.cpu / without.cpu - 1) * 100);
}

void seeks(const QString &capture, int runs)
{
    SilentView view;
    TelemetrySession session(view);
    session.setTemplateText(DefaultTemplate::outputText());
    QString error;
    const Timing open = best(1, [&] { session.startReplay(capture, &error); });
    ReplaySource *replay = session.replay();
    if (!replay) {
        std::printf("replay failed: %s\n", qPrintable(error));
        return;
    }
    replay->pause();
    const qint64 end = replay->durationMs();
    const Timing toEnd = best(runs, [&] {
        replay->seek(0);
        replay->finishSeek();
        replay->seek(end);
        replay->finishSeek();
    });
    // Back from the end to the middle: a fresh core, decoded again from the start.
    Timing back;
    for (int i = 0; i < runs; ++i) {
        replay->seek(end);
        replay->finishSeek();
        back = std::min(back,
                        best(1,
                             [&] {
                                 replay->seek(end / 2);
                                 replay->finishSeek();
                             }),
                        [](const Timing &a, const Timing &b) { return a.cpu < b.cpu; });
    }
    std::printf("replay open:         %7.3f s CPU (%.3f s wall)\n", open.cpu, open.wall);
    std::printf("seek to the end:     %7.3f s CPU (%.3f s wall), %lld records\n", toEnd.cpu, toEnd.wall,
                static_cast<long long>(session.core().records().recordCount()));
    std::printf("seek back to the middle: %.3f s CPU (%.3f s wall)\n", back.cpu, back.wall);
}

// The first byte and the end of `dtelemetry-cli decode` onto a pipe.
void streamLatency(const QString &capture, int runs)
{
    for (const char *format : {"csv", "template"}) {
        double first = 1e300;
        double whole = 1e300;
        qint64 bytes = 0;
        for (int i = 0; i < runs; ++i) {
            QProcess process;
            QElapsedTimer clock;
            clock.start();
            process.start(QStringLiteral(DTELEMETRY_CLI),
                          {QStringLiteral("decode"), capture, QStringLiteral("--format"), QLatin1String(format),
                           QStringLiteral("-o"), QStringLiteral("-")});
            if (!process.waitForReadyRead(60000)) {
                std::printf("decode -o - %s: no output\n", format);
                return;
            }
            first = std::min(first, clock.nsecsElapsed() / 1e9);
            bytes = process.readAllStandardOutput().size();
            while (process.state() != QProcess::NotRunning) {
                process.waitForReadyRead(100);
                bytes += process.readAllStandardOutput().size();
            }
            bytes += process.readAllStandardOutput().size();
            whole = std::min(whole, clock.nsecsElapsed() / 1e9);
        }
        std::printf("decode -o - %-9s first byte after %.3f s wall, all %lld bytes after %.3f s\n",
                    (QByteArray(format) + ':').constData(), first, static_cast<long long>(bytes), whole);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(QCoreApplication::arguments(), o)) {
        std::fputs("usage: bench_cli [--seconds N] [--runs N] [--seed N]\n", stderr);
        return 2;
    }
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("hour.dtlog"));
    dtsim::ReceiverSimulator sim(o.seed, dtsim::SenderSetup{.edgeValues = true});
    Reads reads(sim);
    sim.runUntil(o.seconds * 1'000'000, reads);
    CaptureWriter writer;
    writer.open(capture, QStringLiteral("bench"), QDateTime::currentMSecsSinceEpoch(), 0);
    for (std::size_t i = 0; i < reads.starts.size(); ++i)
        writer.append(reads.read(i), reads.stamps[i]);
    writer.close();
    std::printf("bench_cli: %lld s of simulated flight, %lld bytes in %zu reads, capture of %lld bytes\n",
                static_cast<long long>(o.seconds), static_cast<long long>(reads.bytes.size()),
                reads.starts.size(), static_cast<long long>(QFileInfo(capture).size()));

    decodeFormats(capture, o.seconds, o.runs, folder.path());
    decodeAlarms(capture, o.seconds, o.runs);
    captureOverhead(reads, o.runs, folder.path());
    seeks(capture, o.runs);
    streamLatency(capture, o.runs);
    return 0;
}
