// The simulator's flight fed to FlightState must come out as the simulator's
// truth: every quantity within its encoding's resolution, the position
// through a cold start and a lost fix, home distance and bearing in the
// simulator's own metres, the charge, the cells and the flight's summary.
//
// FlightState is fed either by the core, subscribed to it while the core
// decodes the simulated bytes stamped with the simulated clock (ms) at the
// moment the receiver has sent them, or directly with the frames the
// simulator says it sent, stamped the same way.

#include "ReceiverSimulator.h"
#include "StreamSink.h"
#include "core/SilentView.h"

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "flight/FlightState.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <map>
#include <vector>

using Measure = FlightState::Measure;

namespace {

// Past the cold start, a lost fix, the landing at 560 s and the next pack.
constexpr qint64 FlightUs = 610'000'000;

// One entry of the recording. The events sit in one flat list in the order the simulator emitted
// them, so a truth record can be compared with the state that everything before it produced.
struct Event
{
    // The kind decides which fields hold data: Bytes uses bytes, Frame uses frame, Link uses link,
    // Truth uses group and truth. The others stay default-constructed.
    enum Kind { Bytes, Frame, Link, Truth };
    Kind kind;
    qint64 timeMs;
    dtsim::SensorValue frame;
    dtsim::LinkValues link;
    std::string group;
    std::map<std::string, double> truth;
    QByteArray bytes;
};

// Turns the simulator's callbacks into events. It keeps a reference to the simulator for its
// clock, so the simulator has to outlive it.
struct Recorder : dtsim::StreamSink
{
    explicit Recorder(const dtsim::ReceiverSimulator &sim) : sim(sim) {}

    // Microseconds to whole milliseconds, cut off rather than rounded: 1999 µs is 1 ms.
    qint64 nowMs() const { return sim.timeUs() / 1000; }
    void write(const std::uint8_t *data, std::size_t size) override
    {
        // This constructor copies the bytes, so the event does not depend on the caller's buffer
        // after the call.
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        events.push_back({Event::Bytes, nowMs(), {}, {}, {}, {}, bytes});
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        events.push_back({Event::Frame, nowMs(), v, {}, {}, {}, {}});
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        events.push_back({Event::Link, nowMs(), {}, v, {}, {}, {}});
    }
    void groupTruthSent(const dtsim::GroupTruth &t) override
    {
        // The named values go into a map so that the checks can look them up by name; a name given
        // twice would keep its last value.
        Event e{Event::Truth, nowMs(), {}, {}, t.group, {}, {}};
        for (const dtsim::TruthValue &v : t.values)
            e.truth[v.name] = v.value;
        events.push_back(std::move(e));
    }

    const dtsim::ReceiverSimulator &sim;
    std::vector<Event> events;
};

std::vector<Event> simulate(quint64 seed)
{
    dtsim::ReceiverSimulator sim(seed);
    Recorder recorder(sim);
    sim.runUntil(FlightUs, recorder);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // recording would be copied.
    return std::move(recorder.events);
}

// Collects mismatches so that one run reports the first few of them.
struct Checks
{
    void expect(bool ok, qint64 timeMs, const QString &what)
    {
        // Passing checks are counted too, so the test can show at the end that enough of them ran.
        // Failures past the tenth are dropped, but the ten kept still fail the test.
        ++count;
        if (!ok && failures.size() < 10)
            failures << QStringLiteral("at %1 ms: %2").arg(timeMs).arg(what);
    }
    void near(double got, double want, double tolerance, qint64 timeMs, const char *what)
    {
        // A NaN on either side fails here, because a comparison with NaN is false.
        expect(std::abs(got - want) <= tolerance, timeMs,
               QStringLiteral("%1 %2, truth %3").arg(what).arg(got, 0, 'f', 7).arg(want, 0, 'f', 7));
    }

    qint64 count = 0;
    QStringList failures;
};

double degrees(double radians)
{
    return radians * 180 / M_PI;
}

} // namespace

class TestFlightStateSimulated : public QObject
{
    Q_OBJECT

private slots:
    void flightMatchesTheTruth_data();
    void flightMatchesTheTruth();
};

void TestFlightStateSimulated::flightMatchesTheTruth_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("throughCore");
    // Seed 1 runs both ways: a mismatch in this row alone points at the path through the core, one
    // in both rows at the flight state or the simulator.
    QTest::newRow("seed 1, through the core") << quint64(1) << true;
    QTest::newRow("seed 42, through the core") << quint64(42) << true;
    QTest::newRow("seed 1, frames as sent") << quint64(1) << false;
}

// Replays the recording in order, feeding the state from one source and checking it at each truth
// record. The loop also keeps its own extremes from the truth, which the summary has to match at
// the end.
void TestFlightStateSimulated::flightMatchesTheTruth()
{
    QFETCH(quint64, seed);
    QFETCH(bool, throughCore);
    const std::vector<Event> events = simulate(seed);

    FlightState state;
    SilentView view;
    // The core's own clock is a constant; each chunk gets its simulated time through decodeChunk
    // instead.
    TelemetryCore core(view, [] { return qint64(-1); });
    // The core is handed a pointer, and state is declared before the core so that it is destroyed
    // after it. When frames are fed directly, no chunk reaches the core and the state is not fed
    // twice.
    core.addSubscriber(&state);
    Checks check;
    std::map<std::string, int> groups;
    std::optional<double> firstAlt, homeNorth, homeEast;
    std::array<double, 4> lastCell{};
    std::array<bool, 4> cellSeen{};
    // The starting extremes lie outside any real reading, so the first value replaces them.
    double lowestCell = 1e9, maxAlt = -1e9, maxDistance = 0, maxSpeed = 0, lastCharge = 0;
    int lowestUplink = 1000, lowestDownlink = 1000;
    std::optional<qint64> firstMoving, lastFixMs;
    qint64 lastMoving = 0, previousGpsMs = 0;
    bool previousFix = false;

    // The first call sets the start and each call moves the end; the difference is the flight time
    // the summary should report. Height and ground speed both call it, with FlightState's own
    // thresholds.
    const auto moving = [&](qint64 t) {
        firstMoving = firstMoving.value_or(t);
        lastMoving = t;
    };

    for (const Event &e : events) {
        const qint64 t = e.timeMs;
        if (e.kind == Event::Bytes) {
            if (throughCore)
                core.decodeChunk(e.bytes, t);
            continue;
        }
        if (e.kind == Event::Frame) {
            if (!throughCore)
                state.hubFrame({e.frame.id, qint16(e.frame.value), t});
            continue;
        }
        if (e.kind == Event::Link) {
            if (!throughCore)
                state.linkFrame({e.link.a1, e.link.a2, e.link.rssiTx, e.link.rssiRx, t});
            // Taken from the values as sent, whichever way the state is fed.
            lowestUplink = std::min(lowestUplink, e.link.rssiTx);
            lowestDownlink = std::min(lowestDownlink, e.link.rssiRx);
            check.expect(!state.linkLost(t), t, QStringLiteral("link lost"));
            // The rate is left alone for the first two seconds. After that 26 to 29 frames a
            // second means one about every 34 to 38 ms.
            if (t > 2000) {
                const int rate = state.linkFramesPerSecond(t);
                check.expect(rate >= 26 && rate <= 29, t,
                             QStringLiteral("%1 link frames a second").arg(rate));
            }
            continue;
        }

        const std::map<std::string, double> &v = e.truth;
        // Counted before the checks, so the count already includes the record being checked.
        ++groups[e.group];
        if (e.group == "fast") {
            // The first altitude is the zero of the relative altitude, as the state has to take it
            // too.
            firstAlt = firstAlt.value_or(v.at("alt"));
            const double relative = v.at("alt") - *firstAlt;
            maxAlt = std::max(maxAlt, relative);
            if (relative >= FlightState::MovingHeightM)
                moving(t);
            // The altitude comes in centimetre steps. The relative altitude below is the
            // difference of two such readings, so its tolerance is twice as wide.
            check.near(state.quantity(Measure::BaroAltitude).value(), v.at("alt"), 0.0101, t,
                       "baro altitude");
            check.near(state.quantity(Measure::RelativeAltitude).value(), relative, 0.0201, t,
                       "relative altitude");
            // Half a step of 0.01 m/s, with a little room for floating-point error.
            check.near(state.quantity(Measure::VerticalSpeed).value(), v.at("vario"), 0.0051, t,
                       "vertical speed");
            check.near(state.quantity(Measure::Current).value(), v.at("current"), 1e-9, t, "current");
            // The charge is summed up over the flight, so the tolerance grows with it: 1 mAh at
            // the start, 3 mAh at 1000 mAh.
            check.near(state.consumedMah(), v.at("charge"), 1 + v.at("charge") * 0.002, t, "charge");
            lastCharge = v.at("charge");
        } else if (e.group == "battery") {
            for (int i = 0; i < 4; ++i) {
                // A record need not carry all four cells, hence find and not at, which would
                // throw.
                const auto cell = v.find("cell" + std::to_string(i));
                if (cell == v.end())
                    continue;
                // Kept between records, so the lowest cell and the sum below are built from the
                // latest value of each cell, old and new mixed.
                lastCell[std::size_t(i)] = cell->second;
                cellSeen[std::size_t(i)] = true;
                lowestCell = std::min(lowestCell, cell->second);
                // A cell word steps by 1/500 V, so rounding is off by at most 0.001 V; the sum of
                // four cells can be off by 0.004 V.
                check.near(state.cells().cell(i).value(), cell->second, 0.00101, t, "cell");
            }
            check.near(state.quantity(Measure::BatteryVoltage).value(), v.at("pack"), 0.096, t,
                       "pack voltage");
            // True from the fifth battery record on, which leaves the state time to learn the cell
            // count.
            if (groups["battery"] > 4) {
                check.expect(state.cells().count() == 4, t,
                             QStringLiteral("%1 cells").arg(state.cells().count()));
                const double lowest = *std::min_element(lastCell.begin(), lastCell.end());
                check.near(state.cells().lowest().value(), lowest, 0.00101, t, "lowest cell");
                check.near(state.cells().sum().value(), lastCell[0] + lastCell[1] + lastCell[2] + lastCell[3],
                           0.0041, t, "cell sum");
            }
        } else if (e.group == "gps") {
            const bool fix = v.at("fix") != 0;
            if (!fix) {
                check.expect(!state.gpsHasFix(), t, QStringLiteral("fix while the GPS has none"));
                // Before the first fix there must be no position; after a loss the last one must
                // still be there.
                check.expect(state.position().has_value() == lastFixMs.has_value(), t,
                             QStringLiteral("a position before the first fix"));
                if (lastFixMs) {
                    // While the fix is lost the position keeps the time of its last fix and turns
                    // stale more than 3000 ms later: with a fix at 40000 it is fresh at 43000 and
                    // stale at 43001.
                    check.expect(state.latitude().timeMs() == *lastFixMs, t,
                                 QStringLiteral("position time moved"));
                    check.expect(state.latitude().isStale(t) == (t - *lastFixMs > 3000), t,
                                 QStringLiteral("position staleness"));
                }
            } else {
                // The state's own stamp of the latitude, not the time of this record. It has to be
                // later than the previous GPS record, which proves that this update brought the
                // position.
                lastFixMs = state.latitude().timeMs();
                check.expect(state.gpsHasFix() && *lastFixMs > previousGpsMs, t,
                             QStringLiteral("no new fix"));
                const std::optional<GeoPoint> p = state.position();
                // A position word steps by 1/10000 of a minute, about 1.7e-6 degrees or 0.2 m of
                // latitude.
                check.near(p->latitude(), v.at("lat"), 2e-6, t, "latitude");
                check.near(p->longitude(), v.at("lon"), 2e-6, t, "longitude");
                // Home is the place of the first fix, in the simulator's metres; value_or keeps it
                // from then on.
                homeNorth = homeNorth.value_or(v.at("north"));
                homeEast = homeEast.value_or(v.at("east"));
                const double north = v.at("north") - *homeNorth;
                const double east = v.at("east") - *homeEast;
                const double distance = std::hypot(north, east);
                maxDistance = std::max(maxDistance, distance);
                // A fixed part for the position's steps and a part that grows with distance: 2.25
                // m at 650 m.
                check.near(state.quantity(Measure::DistanceToHome).value(), distance, 0.3 + distance * 0.003,
                           t, "distance to home");
                // Close to home a single position step swings the bearing widely, 0.2 m at 2 m by
                // almost 6 degrees. The bearing runs clockwise from north, and adding 360 before
                // fmod turns due west from -90 into 270.
                if (distance > 30)
                    check.near(state.quantity(Measure::BearingFromHome).value(),
                               std::fmod(degrees(std::atan2(east, north)) + 360, 360), 0.3, t,
                               "bearing from home");
            }
            // GPS altitude, speed and course arrive before the position: they
            // count when the GPS had a fix in the update before.
            const Quantity &speed = state.quantity(Measure::GroundSpeed);
            if (fix && previousFix) {
                check.near(state.quantity(Measure::GpsAltitude).value(), v.at("gps_alt"), 0.0101, t,
                           "GPS altitude");
                // Speed is sent in hundredths of a knot, and 0.01 knot is 0.01852 km/h.
                check.near(speed.value(), v.at("speed"), 0.019, t, "ground speed");
                check.near(state.quantity(Measure::Course).value(), v.at("course"), 0.0101, t, "course");
                // A matching value is not enough, since an old one could match by chance; its
                // stamp must be newer than the last GPS record.
                check.expect(speed.timeMs() > previousGpsMs, t, QStringLiteral("ground speed not updated"));
                maxSpeed = std::max(maxSpeed, v.at("speed"));
                if (v.at("speed") >= FlightState::MovingKmh)
                    moving(t);
            } else {
                // Also covers the first update after a fix comes back: its speed was sent before
                // the position, so the old stamp must remain.
                check.expect(!speed.hasValue() || speed.timeMs() <= previousGpsMs, t,
                             QStringLiteral("GPS values taken without a fix"));
            }
            // Set last, because the checks above need the previous update's fix and time.
            previousFix = fix;
            previousGpsMs = t;
        } else if (e.group == "datetime") {
            const qint64 utcMs = qint64(v.at("utc")) * 1000;
            check.expect(state.gpsDateTime().msecsSinceEpoch() == utcMs, t, QStringLiteral("GPS time"));
            const QString text =
                QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(u"dd.MM.yyyy HH:mm:ss") +
                QStringLiteral(" UTC");
            check.expect(state.gpsDateTime().text() == text, t,
                         state.gpsDateTime().text() + QStringLiteral(" ≠ ") + text);
        }
    }
    // Reported after the whole flight, so one run shows up to ten mismatches instead of stopping
    // at the first.
    QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(u'\n')));

    // The flight went through what the checks above are about.
    QVERIFY2(groups["fast"] > 3000 && groups["gps"] > 600 && groups["battery"] > 600 &&
                 groups["datetime"] > 120,
             qPrintable(QString::number(groups["fast"])));
    QVERIFY(cellSeen == (std::array<bool, 4>{true, true, true, true}));
    // Guards against a run that passes because hardly anything was checked.
    QVERIFY(check.count > 20000);

    const FlightSummary s = state.summary();
    // Both are dereferenced below, so they must be set first.
    QVERIFY(s.flightTimeMs && firstMoving);
    // Moving from the take-off at 20 s to the landing at 560 s.
    QVERIFY2(qAbs(*s.flightTimeMs - (lastMoving - *firstMoving)) <= 500,
             qPrintable(QString::number(*s.flightTimeMs)));
    // An absolute anchor: the check above would still pass if the simulator and the state shifted
    // together.
    QVERIFY(qAbs(*s.flightTimeMs - 539000) <= 2000);
    QVERIFY2(qAbs(*s.maxAltitudeM - maxAlt) <= 0.0201, qPrintable(QString::number(*s.maxAltitudeM)));
    QVERIFY2(qAbs(*s.maxDistanceM - maxDistance) <= 0.3 + maxDistance * 0.003,
             qPrintable(QString::number(*s.maxDistanceM)));
    QVERIFY(maxDistance > 650);
    QVERIFY2(qAbs(*s.maxSpeedKmh - maxSpeed) <= 0.019, qPrintable(QString::number(*s.maxSpeedKmh)));
    // RSSI is a whole number, so it has to match exactly.
    QCOMPARE(*s.lowestUplinkRssi, lowestUplink);
    QCOMPARE(*s.lowestDownlinkRssi, lowestDownlink);
    QVERIFY2(qAbs(*s.lowestCellV - lowestCell) <= 0.00101, qPrintable(QString::number(*s.lowestCellV)));
    // The pack sagged under load and recovered after the change at 600 s.
    QVERIFY(lowestCell < 3.75 && state.cells().lowest().value() > 4.0);
    QVERIFY2(qAbs(s.chargeMah - lastCharge) <= 1 + lastCharge * 0.002,
             qPrintable(QString::number(s.chargeMah)));
    QVERIFY(lastCharge > 1000);
}

// Runs on a QCoreApplication, without a display. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFlightStateSimulated)
#include "tst_FlightStateSimulated.moc"
