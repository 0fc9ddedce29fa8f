// bench_flightview: what the "Полёт" page costs redrawing ten times a second
// while the simulator's flight plays, at 1366x740 on the offscreen platform.
// Prints a table; asserts nothing.
//
//   bench_flightview [--seconds S] [--redraws N] [--no-callgrind]
//
// 1. CPU of the whole process over S seconds (default 20) of wall time, the
//    page shown and then hidden, the flight fed alike both times: the
//    difference is the page's, as a share of one core.
// 2. Instructions per redraw under callgrind (which repeats exactly on a
//    shared machine): the program runs itself under valgrind, N redraws
//    (default 200) counted between client requests, each after 100 ms of the
//    flight, and at ten a second that is the page's instructions a second.

#include "../common/CallgrindDumps.h"
#include "../common/EventLoopFigures.h"
#include "SimulatedFlight.h"
#include "TemporarySettings.h"

#include "app/flightview/FlightViewPage.h"
#include "flight/FlightState.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qint64 StepMs = 100;
const QSize PageSize(1366, 740);

// The flight's frames to the state, up to a moment of the simulator's clock.
class FlightFeed
{
public:
    explicit FlightFeed(FlightState &flight)
        : m_flight(flight), m_sim(SimulatedFlight::withPack(1, 600'000, 1500))
    {
    }

    qint64 nowMs() const { return m_nowMs; }
    void advance(qint64 ms)
    {
        m_nowMs += ms;
        const auto &frames = m_sim.frames;
        const auto &links = m_sim.links;
        while ((m_frame < frames.size() && frames[m_frame].ms <= m_nowMs) ||
               (m_link < links.size() && links[m_link].ms <= m_nowMs)) {
            const bool frameFirst =
                m_link >= links.size() || (m_frame < frames.size() && frames[m_frame].ms <= links[m_link].ms);
            if (frameFirst) {
                const SimulatedFlight::Frame &f = frames[m_frame++];
                m_flight.hubFrame({f.id, qint16(f.value), f.ms});
            } else {
                const SimulatedFlight::Link &l = links[m_link++];
                m_flight.linkFrame({l.a1, l.a2, l.uplinkRssi, l.downlinkRssi, l.ms});
            }
        }
    }

private:
    FlightState &m_flight;
    SimulatedFlight m_sim;
    std::size_t m_frame = 0;
    std::size_t m_link = 0;
    qint64 m_nowMs = 0;
};

// The process's CPU share over `seconds`, the flight fed every 100 ms.
double cpuShare(FlightFeed &feed, double seconds)
{
    QTimer feeder;
    feeder.setInterval(int(StepMs));
    QObject::connect(&feeder, &QTimer::timeout, [&feed] { feed.advance(StepMs); });
    feeder.start();
    EventLoopFigures::run(0.5);
    return EventLoopFigures::cpuShare(seconds);
}

// Under callgrind: `redraws` redraws counted, the feeding between them not.
void countRedraws(FlightViewPage &page, FlightFeed &feed, int redraws)
{
    for (int i = 0; i < redraws; ++i) {
        feed.advance(StepMs);
        CALLGRIND_START_INSTRUMENTATION;
        page.refresh();
        QCoreApplication::processEvents();
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    CALLGRIND_DUMP_STATS_AT("redraws");
}

qint64 callgrindTotal(int redraws)
{
    const std::map<QString, qint64> counts = CallgrindDumps::runSelf(
        {QStringLiteral("--under-callgrind"), QStringLiteral("--redraws"), QString::number(redraws)});
    const auto found = counts.find(QStringLiteral("redraws"));
    return found == counts.end() ? -1 : found->second;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double seconds = 20;
    int redraws = 200;
    bool callgrind = true;
    bool under = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == QLatin1String("--redraws") && i + 1 < args.size())
            redraws = args[++i].toInt();
        else if (args[i] == QLatin1String("--no-callgrind"))
            callgrind = false;
        else if (args[i] == QLatin1String("--under-callgrind"))
            under = true;
    }

    TemporarySettings stored;
    stored.settings().setPackCapacity({1500, 20});
    FlightState flight;
    FlightFeed feed(flight);
    FlightViewPage page(
        flight, [&feed] { return feed.nowMs(); }, stored.settings());
    page.resize(PageSize);
    page.show();
    // Into the cruise, every tile with its values.
    feed.advance(120'000);
    EventLoopFigures::run(0.3);

    if (under) {
        countRedraws(page, feed, redraws);
        return 0;
    }

    const double shown = cpuShare(feed, seconds);
    page.hide();
    const double hidden = cpuShare(feed, seconds);
    std::printf("| %-58s | %-14s |\n", "figure", "measured");
    std::printf("| %-58s | %-14s |\n", "process CPU, page shown at 10 Hz (share of a core)",
                qPrintable(QString::number(shown * 100, 'f', 3) + QStringLiteral(" %")));
    std::printf("| %-58s | %-14s |\n", "process CPU, page hidden, flight fed alike",
                qPrintable(QString::number(hidden * 100, 'f', 3) + QStringLiteral(" %")));
    std::printf("| %-58s | %-14s |\n", "the page's own (shown - hidden), target <= 1 %",
                qPrintable(QString::number((shown - hidden) * 100, 'f', 3) + QStringLiteral(" %")));
    std::printf("| %-58s | %-14s |\n", "ratio shown / hidden",
                qPrintable(QString::number(hidden > 0 ? shown / hidden : 0, 'f', 2)));
    const qint64 total = callgrind ? callgrindTotal(redraws) : -1;
    if (total < 0) {
        std::printf("callgrind: %s\n", callgrind ? "not available or failed" : "not asked for");
        return 0;
    }
    const double perRedraw = double(total) / redraws;
    std::printf("| %-58s | %-14s |\n", "instructions per redraw (callgrind)",
                qPrintable(QString::number(perRedraw, 'f', 0)));
    std::printf("| %-58s | %-14s |\n", "instructions a second at 10 Hz",
                qPrintable(QString::number(perRedraw * 10, 'f', 0)));
    return 0;
}
