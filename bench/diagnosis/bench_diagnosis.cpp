// bench_diagnosis: what the link diagnosis adds to the core's time per byte.
//
//   bench_diagnosis [--seconds S] [--runs N]
//
// Decodes a simulated stream (seed 1, S seconds of link, 600 by default)
// through a core as the program runs by default (output file and template),
// in reader-sized chunks stamped with the link's time, once without and once
// with a LinkDiagnosis fed the same chunks and subscribed to the core, and the
// diagnosis alone on the same chunks. The runs alternate; the fastest of each
// is taken. This thread's CPU time is
// measured, so other work on the machine counts little. Nothing is asserted.

#include "../common/BufferSink.h"
#include "../common/ProcessFigures.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "diagnosis/LinkDiagnosis.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr double BytesPerSecond = 960;
constexpr qint64 ChunkSize = 10;
const char *const OutputTemplate =
    "rssitx;rssirx;a1;a2;temp1;temp2;ampere;altitude;rpm;gpsa_ltitude;gpslongtitude;gpslatitude;gpsspeed;"
    "gpscourse;\r\n";

// Seconds of this thread's CPU to decode the stream in a fresh core.
double coreRun(const QByteArray &stream, bool withDiagnosis, const QString &outputPath)
{
    SilentView view;
    TelemetryCore core(view, [] { return qint64(-1); });
    LinkDiagnosis diagnosis;
    if (withDiagnosis)
        core.addSubscriber(&diagnosis);
    core.setTelemetryFileName(outputPath);
    core.startOutput(outputPath, QString::fromLatin1(OutputTemplate));
    const double start = ProcessFigures::threadCpuSeconds();
    for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
        const QByteArrayView chunk =
            QByteArrayView(stream).sliced(at, std::min(ChunkSize, stream.size() - at));
        const auto receivedMs = qint64(double(at + chunk.size()) * 1000 / BytesPerSecond);
        if (withDiagnosis)
            diagnosis.bytesReceived(chunk, receivedMs);
        core.decodeChunk(chunk, receivedMs);
    }
    const double spent = ProcessFigures::threadCpuSeconds() - start;
    // Read once, so the figures cannot be optimised away.
    if (withDiagnosis && diagnosis.totals().bytes != stream.size())
        std::fprintf(stderr, "bench_diagnosis: the diagnosis saw %lld bytes of %lld\n",
                     static_cast<long long>(diagnosis.totals().bytes), static_cast<long long>(stream.size()));
    return spent;
}

// Seconds of this thread's CPU for the diagnosis alone to take the stream.
double diagnosisRun(const QByteArray &stream)
{
    LinkDiagnosis diagnosis;
    const double start = ProcessFigures::threadCpuSeconds();
    for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
        const QByteArrayView chunk =
            QByteArrayView(stream).sliced(at, std::min(ChunkSize, stream.size() - at));
        diagnosis.bytesReceived(chunk, qint64(double(at + chunk.size()) * 1000 / BytesPerSecond));
    }
    const double spent = ProcessFigures::threadCpuSeconds() - start;
    if (diagnosis.totals().goodFrames == 0)
        std::fprintf(stderr, "bench_diagnosis: no good frame found\n");
    return spent;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 600;
    int runs = 7;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1.0, args[i + 1].toDouble());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    dtsim::ReceiverSimulator sim(1, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(std::int64_t(seconds * 1e6), sink);
    const QByteArray &stream = sink.bytes;

    QTemporaryDir dir;
    const QString outputPath = dir.filePath(QStringLiteral("telemetry.csv"));
    double without = 1e9;
    double with = 1e9;
    double alone = 1e9;
    for (int run = 0; run < runs; ++run) {
        without = std::min(without, coreRun(stream, false, outputPath));
        with = std::min(with, coreRun(stream, true, outputPath));
        alone = std::min(alone, diagnosisRun(stream));
    }
    const double bytes = double(stream.size());
    std::printf("bench_diagnosis: %lld bytes (%.0f s of link, seed 1), best of %d\n\n",
                static_cast<long long>(stream.size()), bytes / BytesPerSecond, runs);
    std::printf("| %-44s | %-12s | %-9s |\n", "figure", "measured", "target");
    std::printf("|%s|%s|%s|\n", QByteArray(46, '-').constData(), QByteArray(14, '-').constData(),
                QByteArray(11, '-').constData());
    std::printf("| %-44s | %9.1f ns | %-9s |\n", "core CPU per byte, no diagnosis", without / bytes * 1e9,
                "");
    std::printf("| %-44s | %9.1f ns | %-9s |\n", "core CPU per byte, with the diagnosis", with / bytes * 1e9,
                "");
    std::printf("| %-44s | %9.1f ns | %-9s |\n", "the diagnosis alone per byte, no core", alone / bytes * 1e9,
                "");
    std::printf("| %-44s | %+10.1f %% | %-9s |\n", "the diagnosis's added cost per byte",
                (with / without - 1) * 100, "<= +5 %");
    return 0;
}
