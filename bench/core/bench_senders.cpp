// bench_senders: the core with the flight state subscribed, per byte of the
// simulated receiver's stream (FrSky's sensors, so in auto the recognition
// watches every frame and never stops). Built in a tree without the sender
// conventions it measures the flight state as it was, for the comparison.
// Prints figures; asserts nothing.
//
//   bench_senders [--seconds S] [--runs N] [--sender auto|frsky|betaflight|inav|ardupilot]
//
// Under `valgrind --tool=callgrind --collect-atstart=no` only the decoding
// loop of the first run is counted.

#include "../common/BufferSink.h"
#include "ReceiverSimulator.h"

#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "flight/FlightState.h"

#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>

#if __has_include("flight/SenderConventions.h")
#define WITH_SENDERS 1
#endif

namespace {

constexpr qint64 ChunkSize = 10;
constexpr double BytesPerSecond = 960;

double decodeOnce(const QByteArray &bytes, const QString &senderKey, bool counted, QString *sender)
{
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core(view, [&clockMs] { return clockMs; });
    core.setBufferedOutput(true);
    FlightState flight;
#ifdef WITH_SENDERS
    if (const std::optional<Sender> s = SenderNames::fromKey(senderKey))
        flight.setSender(*s);
#else
    Q_UNUSED(senderKey);
#endif
    core.addSubscriber(&flight);
    const auto start = std::chrono::steady_clock::now();
    if (counted)
        CALLGRIND_START_INSTRUMENTATION;
    for (qint64 at = 0; at < bytes.size(); at += ChunkSize) {
        clockMs = qint64(double(at) * 1000 / BytesPerSecond);
        core.decodeChunk(QByteArrayView(bytes).sliced(at, std::min(ChunkSize, bytes.size() - at)), clockMs);
    }
    if (counted)
        CALLGRIND_STOP_INSTRUMENTATION;
    const auto end = std::chrono::steady_clock::now();
#ifdef WITH_SENDERS
    *sender = flight.sender().evidenceText();
#else
    *sender = QStringLiteral("(без отправителей)");
#endif
    return std::chrono::duration<double, std::nano>(end - start).count() / double(bytes.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    double seconds = 600;
    int runs = 7;
    QString senderKey = QStringLiteral("auto");
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--sender"))
            senderKey = args[i + 1];
    }

    dtsim::ReceiverSimulator sim(1, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(std::int64_t(seconds * 1e6), sink);

    QString sender;
    double best = 1e300;
    for (int run = 0; run < runs; ++run)
        best = std::min(best, decodeOnce(sink.bytes, senderKey, run == 0, &sender));
    std::printf("поток: %.0f с, %lld байт; отправитель: %s\n", seconds, qlonglong(sink.bytes.size()),
                qUtf8Printable(sender));
    std::printf("ядро и состояние полёта: %.2f нс/байт (лучший из %d)\n", best, runs);
    return 0;
}
