// bench_senders: what the flight state adds to the core, per byte of the
// simulated receiver's stream (FrSky's sensors, so in auto the recognition
// watches every frame and never decides). Built in a tree without the
// sender conventions it measures the flight state as it was, for the
// comparison. Prints figures; asserts nothing.
//
//   bench_senders [--seconds S] [--runs N] [--sender auto|frsky|betaflight|inav|ardupilot] [--no-callgrind]
//
// Time: the fastest of N runs of the core with the flight state. Instructions,
// when valgrind is installed: the program runs itself once more under
// callgrind and counts one decode with the core alone and one with the
// flight state subscribed; their difference is the flight state's own.

#include "../common/BufferSink.h"
#include "../common/CallgrindDumps.h"
#include "ReceiverSimulator.h"

#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "flight/FlightState.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#if __has_include("flight/SenderConventions.h")
#define WITH_SENDERS 1
#endif

namespace {

constexpr qint64 ChunkSize = 10;
constexpr double BytesPerSecond = 960;
const char *const CoreAlone = "core";
const char *const WithFlight = "core+flight";

struct Options
{
    double seconds = 600;
    int runs = 7;
    QString senderKey = QStringLiteral("auto");
    bool callgrind = true;
    bool underCallgrind = false;
};

// One decode of the whole stream; `counted` names the callgrind dump of it.
double decodeOnce(const QByteArray &bytes, const QString &senderKey, bool withFlight, const char *counted,
                  QString *sender)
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
    if (withFlight)
        core.addSubscriber(&flight);
    const auto start = std::chrono::steady_clock::now();
    if (counted) {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
    }
    for (qint64 at = 0; at < bytes.size(); at += ChunkSize) {
        clockMs = qint64(double(at) * 1000 / BytesPerSecond);
        core.decodeChunk(QByteArrayView(bytes).sliced(at, std::min(ChunkSize, bytes.size() - at)), clockMs);
    }
    if (counted) {
        CALLGRIND_DUMP_STATS_AT(counted);
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    const auto end = std::chrono::steady_clock::now();
#ifdef WITH_SENDERS
    if (sender)
        *sender = flight.sender().evidenceText();
#else
    if (sender)
        *sender = QStringLiteral("(без отправителей)");
#endif
    return std::chrono::duration<double, std::nano>(end - start).count() / double(bytes.size());
}

std::map<QString, qint64> callgrindCounts(const Options &o)
{
    return CallgrindDumps::runSelf({QStringLiteral("--under-callgrind"), QStringLiteral("--seconds"),
                                    QString::number(o.seconds), QStringLiteral("--sender"), o.senderKey});
}

void printInstructions(const std::map<QString, qint64> &counts, qint64 bytes)
{
    const auto core = counts.find(QString::fromLatin1(CoreAlone));
    const auto flight = counts.find(QString::fromLatin1(WithFlight));
    if (core == counts.end() || flight == counts.end()) {
        std::printf("инструкции: нет (valgrind не найден или не сработал)\n");
        return;
    }
    const qint64 own = flight->second - core->second;
    std::printf("инструкции (callgrind):\n");
    std::printf("  ядро                      %12lld  %7.1f на байт\n", qlonglong(core->second),
                double(core->second) / double(bytes));
    std::printf("  ядро и состояние полёта   %12lld  %7.1f на байт\n", qlonglong(flight->second),
                double(flight->second) / double(bytes));
    std::printf("  состояние полёта          %12lld  %7.1f на байт, %.2f %% ядра\n", qlonglong(own),
                double(own) / double(bytes), 100.0 * double(own) / double(core->second));
}

bool parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--seconds") && hasValue)
            o.seconds = args[++i].toDouble();
        else if (args[i] == QLatin1String("--runs") && hasValue)
            o.runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sender") && hasValue)
            o.senderKey = args[++i];
        else if (args[i] == QLatin1String("--no-callgrind"))
            o.callgrind = false;
        else if (args[i] == QLatin1String("--under-callgrind"))
            o.underCallgrind = true;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_senders [--seconds S] [--runs N] [--sender KEY] [--no-callgrind]\n");
        return 2;
    }

    dtsim::ReceiverSimulator sim(1, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(std::int64_t(o.seconds * 1e6), sink);

    if (o.underCallgrind) {
        decodeOnce(sink.bytes, o.senderKey, false, CoreAlone, nullptr);
        decodeOnce(sink.bytes, o.senderKey, true, WithFlight, nullptr);
        return 0;
    }

    QString sender;
    double best = 1e300;
    for (int run = 0; run < o.runs; ++run)
        best = std::min(best, decodeOnce(sink.bytes, o.senderKey, true, nullptr, &sender));
    std::printf("поток: %.0f с, %lld байт; отправитель: %s\n", o.seconds, qlonglong(sink.bytes.size()),
                qUtf8Printable(sender));
    std::printf("ядро и состояние полёта: %.2f нс/байт (лучший из %d)\n", best, o.runs);
    if (o.callgrind)
        printInstructions(callgrindCounts(o), sink.bytes.size());
    return 0;
}
