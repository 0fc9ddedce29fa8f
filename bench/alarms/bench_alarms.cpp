// bench_alarms: what the alarm engine costs and how soon it speaks. Prints a
// table of figures; asserts nothing.
//
//   bench_alarms [--seconds S] [--runs N] [--cycles C]
//   bench_alarms --flight S
//   bench_alarms --core-once S
//
// 1. The core's CPU time per byte over S seconds (default 600) of the
//    simulated receiver's stream, stamped at the link's pace, with the flight
//    state subscribed, then with the alarm engine too (its timer's ticks are
//    measured apart, below). The runs alternate; the
//    fastest of N (default 7) of each kind counts. The engine costs less than
//    the noise of two whole runs on a busy machine, so it is also measured
//    alone: the frames the core published, handed again to a flight state
//    with and without the engine, the fastest of 3N runs each; and its timer
//    tick, which costs per second, not per byte.
// 2. Through a pseudo-terminal read by the session's serial reader, as a live
//    port is: from the condition to the alarm raised (the callout handed to
//    the voice), C times (default 30) each: a signal strength crossing below
//    the critical threshold (debounce set to 0 here, so the crossing is the
//    condition), and the last link frame written plus the 1.5 s of silence
//    that make the link lost.
//
// With --core-once, instead: one core run with the flight state alone over S
// seconds, for an instruction counter to compare builds by:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*coreRun*'
//
// With --flight, instead: what a pilot hears over S seconds of the simulated
// flight with the link cut for 5 s a third of the way in, the battery
// running down as the simulator drains it; one line per event, its time in
// the flight, the journal's words and what is said.

#include "../common/BufferSink.h"
#include "../common/ProcessFigures.h"
#include "PseudoTerminal.h"
#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "alarmwatch/AlarmMonitor.h"
#include "alarms/AlarmEngine.h"
#include "alarms/AlarmJournal.h"
#include "core/SilentView.h"
#include "core/TelemetryCore.h"
#include "flight/FlightState.h"
#include "session/TelemetrySession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr double BytesPerSecond = 960;
constexpr qint64 ChunkSize = 10; // what the serial reader hands over at most
constexpr int LinkFrameMs = 36;

QByteArray simulatedStream(double seconds)
{
    dtsim::ReceiverSimulator sim(1, dtsim::SenderSetup{.edgeValues = true});
    BufferSink sink;
    sim.runUntil(std::int64_t(seconds * 1e6), sink);
    return sink.bytes;
}

// Seconds of this thread's CPU to decode the whole stream in a fresh core.
double coreRun(const QByteArray &stream, bool withAlarms, int *events)
{
    SilentView view;
    TelemetryCore core(view, [] { return qint64(-1); });
    FlightState flight;
    AlarmEngine alarms(flight);
    alarms.setListener([events](const AlarmEvent &) { ++*events; });
    core.addSubscriber(&flight);
    if (withAlarms)
        core.addSubscriber(&alarms);
    const double start = ProcessFigures::threadCpuSeconds();
    for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
        const qint64 size = std::min(ChunkSize, stream.size() - at);
        const auto ms = qint64(double(at + size) * 1000 / BytesPerSecond);
        core.decodeChunk(QByteArrayView(stream).sliced(at, size), ms);
    }
    return ProcessFigures::threadCpuSeconds() - start;
}

// Every frame the core publishes, in stream order, to feed the flight state
// and the engine again without the decoder.
struct Recorder : TelemetrySubscriber
{
    void hubFrame(const HubFrameSample &s) override { frames.push_back({true, s, {}}); }
    void linkFrame(const LinkFrameSample &s) override { frames.push_back({false, {}, s}); }
    struct Frame
    {
        bool hub;
        HubFrameSample hubSample;
        LinkFrameSample linkSample;
    };
    std::vector<Frame> frames;
};

std::vector<Recorder::Frame> publishedFrames(const QByteArray &stream)
{
    SilentView view;
    TelemetryCore core(view, [] { return qint64(-1); });
    Recorder recorder;
    core.addSubscriber(&recorder);
    for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
        const qint64 size = std::min(ChunkSize, stream.size() - at);
        core.decodeChunk(QByteArrayView(stream).sliced(at, size),
                         qint64(double(at + size) * 1000 / BytesPerSecond));
    }
    return std::move(recorder.frames);
}

// Seconds of this thread's CPU to hand every frame to a fresh flight state,
// and to the engine after it when asked: the difference is the engine alone.
double subscriberRun(const std::vector<Recorder::Frame> &frames, bool withAlarms, bool ticking = false)
{
    FlightState flight;
    AlarmEngine alarms(flight);
    int events = 0;
    alarms.setListener([&events](const AlarmEvent &) { ++events; });
    qint64 nextTickMs = 0;
    const double start = ProcessFigures::threadCpuSeconds();
    for (const Recorder::Frame &f : frames) {
        const qint64 ms = f.hub ? f.hubSample.timeMs : f.linkSample.timeMs;
        if (f.hub) {
            flight.hubFrame(f.hubSample);
            if (withAlarms)
                alarms.hubFrame(f.hubSample);
        } else {
            flight.linkFrame(f.linkSample);
            if (withAlarms)
                alarms.linkFrame(f.linkSample);
        }
        if (ticking && ms >= nextTickMs) {
            alarms.tick(ms);
            nextTickMs = ms + 50;
        }
    }
    return ProcessFigures::threadCpuSeconds() - start;
}

QByteArray linkFrame(int up, int down)
{
    QByteArray frame("\x7E\xFE", 2);
    for (int value : {100, 100, up, down, 0, 0, 0, 0})
        frame += char(value);
    return frame + '\x7E';
}

// Runs the event loop until `done` or `timeoutMs`; false on timeout.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        if (wall.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct Latencies
{
    std::vector<double> crossing;
    std::vector<double> lost;
    QString failure;
};

// A receiver on the pty: link frames every 36 ms at the strength asked for.
class Receiver
{
public:
    explicit Receiver(dtsim::PseudoTerminal &pty) : m_pty(pty)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(LinkFrameMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { send(); });
    }
    void start(int strength)
    {
        m_strength = strength;
        send();
        m_timer.start();
    }
    // The next frame carries it; returns when it was written.
    qint64 change(int strength)
    {
        m_strength = strength;
        send();
        m_timer.start();
        return m_lastWriteMs;
    }
    qint64 stop()
    {
        m_timer.stop();
        return m_lastWriteMs;
    }

private:
    void send()
    {
        const QByteArray frame = linkFrame(m_strength, 95);
        m_pty.write(reinterpret_cast<const std::uint8_t *>(frame.constData()), std::size_t(frame.size()));
        m_lastWriteMs = TelemetryCore::monotonicMs();
    }

    dtsim::PseudoTerminal &m_pty;
    QTimer m_timer;
    int m_strength = 90;
    qint64 m_lastWriteMs = 0;
};

Latencies measureLatencies(int cycles)
{
    Latencies result;
    dtsim::PseudoTerminal pty;
    std::string error;
    if (!pty.open(error)) {
        result.failure = QStringLiteral("no pty: ") + QString::fromStdString(error);
        return result;
    }
    SilentView view;
    TelemetrySession session(view);
    AlarmMonitor monitor(session);
    AlarmSettings settings;
    settings.rule(AlarmId::SignalCritical).debounceMs = 0;
    settings.rule(AlarmId::SignalLow).enabled = false;
    monitor.setSettings(settings);
    qint64 raisedMs = -1;
    QString raised;
    QObject::connect(&monitor, &AlarmMonitor::callout, [&](const QString &text, AlarmSeverity) {
        raisedMs = TelemetryCore::monotonicMs();
        raised = text;
    });
    bool started = false;
    QObject::connect(&session, &TelemetrySession::outputStarted, [&] { started = true; });
    QString startError;
    if (!session.startConnection(QString::fromStdString(pty.slavePath()), &startError) ||
        !waitFor([&] { return started; }, 5000)) {
        result.failure = QStringLiteral("port did not open: ") + startError;
        return result;
    }
    Receiver receiver(pty);
    const auto heard = [&](const char *text) {
        return waitFor([&] { return raisedMs >= 0 && raised.startsWith(QString::fromUtf8(text)); }, 5000);
    };
    receiver.start(90);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        waitFor([] { return false; }, 800);
        raisedMs = -1;
        const qint64 crossedMs = receiver.change(40);
        if (!heard("Сигнал критический")) {
            result.failure = QStringLiteral("no signal alarm");
            break;
        }
        result.crossing.push_back(double(raisedMs - crossedMs));
        waitFor([] { return false; }, 300);
        receiver.change(90);
        waitFor([] { return false; }, 500);
        raisedMs = -1;
        const qint64 lastMs = receiver.stop();
        if (!heard("Телеметрия потеряна")) {
            result.failure = QStringLiteral("no lost-link alarm");
            break;
        }
        result.lost.push_back(double(raisedMs - (lastMs + FlightState::LinkLostMs)));
        receiver.start(90);
    }
    session.close();
    return result;
}

QString spread(std::vector<double> v)
{
    if (v.empty())
        return QStringLiteral("none");
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, std::size_t(std::ceil(q * double(v.size()))) - 1)];
    };
    return QStringLiteral("p50 %1, p99 %2, max %3 ms (n=%4)")
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.99), 0, 'f', 1)
        .arg(v.back(), 0, 'f', 1)
        .arg(v.size());
}

void row(const QString &name, const QString &measured, const QString &target = {})
{
    std::printf("| %-58s | %-40s | %-9s |\n", qPrintable(name), qPrintable(measured), qPrintable(target));
}

void printEvent(const AlarmEvent &e)
{
    const QString at = QTime(0, 0).addMSecs(int(e.timeMs)).toString(QStringLiteral("HH:mm:ss.zzz"));
    const QString what = e.kind == AlarmEvent::Kind::Repeated ? QStringLiteral("(повтор)")
                                                              : AlarmJournal::line(e, QTime(0, 0)).mid(13);
    const QString said =
        e.spoken.isEmpty() ? QString() : QStringLiteral("«") + e.spoken + QStringLiteral("»");
    std::printf("%s  %s %s\n", qPrintable(at), qPrintable(what.leftJustified(40)), qPrintable(said));
}

void listSimulatedFlight(double seconds)
{
    const QByteArray stream = simulatedStream(seconds);
    const auto cutFrom = qint64(seconds / 3 * BytesPerSecond);
    const auto cutTo = cutFrom + qint64(5 * BytesPerSecond);
    SilentView view;
    TelemetryCore core(view, [] { return qint64(-1); });
    FlightState flight;
    AlarmEngine alarms(flight);
    alarms.setListener(printEvent);
    core.addSubscriber(&flight);
    core.addSubscriber(&alarms);
    std::printf("%.0f s of the simulator's flight, the link cut from %.1f s to %.1f s\n", seconds,
                double(cutFrom) / BytesPerSecond, double(cutTo) / BytesPerSecond);
    qint64 nextTickMs = 0;
    for (qint64 at = 0; at < stream.size(); at += ChunkSize) {
        const qint64 size = std::min(ChunkSize, stream.size() - at);
        const auto ms = qint64(double(at + size) * 1000 / BytesPerSecond);
        if (at + size <= cutFrom || at >= cutTo)
            core.decodeChunk(QByteArrayView(stream).sliced(at, size), ms);
        for (; nextTickMs <= ms; nextTickMs += 50)
            alarms.tick(nextTickMs);
    }
    std::printf("at the end: lowest cell %.2f V of %d, %.0f mAh used\n", flight.cells().lowest().value(),
                flight.cells().count(), flight.consumedMah());
}

// The simulator changes packs every ten minutes, before any runs down; this
// one-cell pack sags from 4.1 V to 3.2 V over ten minutes at a good link,
// which is lost for 8 s at the sixth minute.
void listDrainedPack()
{
    FlightState flight;
    AlarmEngine alarms(flight);
    alarms.setListener(printEvent);
    std::printf(
        "a scripted flight: one cell from 4.1 V to 3.2 V over 600 s, the link lost from 360 s to 368 s\n");
    for (qint64 t = 0; t <= 600'000; t += 10) {
        const bool lost = t >= 360'000 && t < 368'000;
        if (!lost && t % 40 == 0) {
            const LinkFrameSample link{100, 100, 90, 95, t};
            flight.linkFrame(link);
            alarms.linkFrame(link);
        }
        if (!lost && t % 250 == 0) {
            const int steps = int(std::lround((4.1 - 0.9 * double(t) / 600'000) * 500));
            const HubFrameSample cell{0x06, qint16(quint16((steps >> 8) | (steps & 0xFF) << 8)), t};
            flight.hubFrame(cell);
            alarms.hubFrame(cell);
        }
        if (t % 50 == 0)
            alarms.tick(t);
    }
}

void listFlight(double seconds)
{
    listSimulatedFlight(seconds);
    std::printf("\n");
    listDrainedPack();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    double seconds = 600;
    int runs = 7;
    int cycles = 30;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--flight")) {
        listFlight(args[2].toDouble());
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--core-once")) {
        const QByteArray stream = simulatedStream(args[2].toDouble());
        int events = 0;
        const double cpu = coreRun(stream, false, &events);
        std::printf("bytes %lld, core and flight state %.1f ns a byte\n", qlonglong(stream.size()),
                    cpu * 1e9 / double(stream.size()));
        return 0;
    }
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--cycles"))
            cycles = std::max(1, args[i + 1].toInt());
    }

    const QByteArray stream = simulatedStream(seconds);
    double without = 1e9;
    double with = 1e9;
    int events = 0;
    for (int run = 0; run < runs; ++run) {
        without = std::min(without, coreRun(stream, false, &events));
        events = 0;
        with = std::min(with, coreRun(stream, true, &events));
    }
    const std::vector<Recorder::Frame> frames = publishedFrames(stream);
    double flightOnly = 1e9;
    double flightAndAlarms = 1e9;
    double flightAlarmsTicks = 1e9;
    for (int run = 0; run < runs * 3; ++run) {
        flightOnly = std::min(flightOnly, subscriberRun(frames, false));
        flightAndAlarms = std::min(flightAndAlarms, subscriberRun(frames, true));
        flightAlarmsTicks = std::min(flightAlarmsTicks, subscriberRun(frames, true, true));
    }
    const double ticks = seconds * 1000 / 50;
    const double perTick = std::max(0.0, flightAlarmsTicks - flightAndAlarms) / ticks;
    const double bytes = double(stream.size());
    const double engineAlone = std::max(0.0, flightAndAlarms - flightOnly);
    row(QStringLiteral("figure"), QStringLiteral("measured"), QStringLiteral("target"));
    row(QStringLiteral("stream"),
        QStringLiteral("%1 s, %2 bytes, %3 alarm events").arg(seconds).arg(stream.size()).arg(events));
    row(QStringLiteral("core + flight state, CPU per byte"),
        QStringLiteral("%1 ns").arg(without / bytes * 1e9, 0, 'f', 1));
    row(QStringLiteral("core + flight state + alarm engine, CPU per byte"),
        QStringLiteral("%1 ns").arg(with / bytes * 1e9, 0, 'f', 1));
    row(QStringLiteral("difference of the two, share of the core's time"),
        QStringLiteral("%1 % (noise of a shared machine included)")
            .arg((with - without) / without * 100, 0, 'f', 2));
    row(QStringLiteral("alarm engine alone (frames replayed), CPU per byte"),
        QStringLiteral("%1 ns over %2 frames").arg(engineAlone / bytes * 1e9, 0, 'f', 2).arg(frames.size()));
    row(QStringLiteral("alarm engine alone, share of the core's time"),
        QStringLiteral("%1 %").arg(engineAlone / without * 100, 0, 'f', 2), QStringLiteral("<= 5 %"));
    // The timer ticks 20 times a second whether bytes come or not: a cost per second, not per byte.
    row(QStringLiteral("timer tick (every 50 ms), CPU each and share of a core"),
        QStringLiteral("%1 ns, %2 %").arg(perTick * 1e9, 0, 'f', 0).arg(perTick * 20 * 100, 0, 'f', 4));

    const Latencies latencies = measureLatencies(cycles);
    if (!latencies.failure.isEmpty())
        row(QStringLiteral("pty latency"), latencies.failure);
    row(QStringLiteral("strength crossing -> alarm raised, through a pty"), spread(latencies.crossing),
        QStringLiteral("p99<=100"));
    row(QStringLiteral("last frame + 1.5 s -> telemetry lost raised, through a pty"), spread(latencies.lost),
        QStringLiteral("p99<=100"));
    return 0;
}
