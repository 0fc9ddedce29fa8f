// The flights found in simulated captures must be the simulator's: one per
// cycle of its flight model, from arming to disarming where the sender
// reports it and from take-off to landing otherwise, with the flight's
// figures from its truth lines, and one flight across a short reconnect.

#include "FlightModel.h"
#include "SimulatedFlight.h"
#include "alarms/AlarmSettings.h"
#include "capture/CaptureReader.h"
#include "logbook/CaptureFlights.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr qint64 StartUtcMs = 1718366320000; // 2024-06-14T11:58:40Z, the simulator's clock
constexpr int Flights = 3;

qint64 cycleMs()
{
    return qint64(dtsim::FlightModel::cycleSeconds() * 1000);
}

const SimulatedFlight &simulated(dtsim::Sender sender)
{
    static std::map<dtsim::Sender, SimulatedFlight> runs;
    auto it = runs.find(sender);
    if (it == runs.end()) {
        dtsim::SenderSetup setup;
        setup.sender = sender;
        it = runs.emplace(sender, SimulatedFlight::of(7, Flights * cycleMs(), setup)).first;
    }
    return it->second;
}

CaptureFlights scan(const QString &path, const std::optional<FlightCarry> &carry = std::nullopt)
{
    CaptureReader reader(path);
    return CaptureFlights::of(reader, AlarmSettings(), carry);
}

// The truth values of `key` between two moments, in ms of the simulation.
std::vector<double> truthOf(const SimulatedFlight &sim, const std::string &key, qint64 fromMs, qint64 toMs)
{
    std::vector<double> values;
    for (const SimulatedFlight::Truth &t : sim.truths) {
        const auto v = t.values.find(key);
        if (v != t.values.end() && t.ms >= fromMs && t.ms <= toMs)
            values.push_back(v->second);
    }
    return values;
}

} // namespace

class TestFlightFinder : public QObject
{
    Q_OBJECT

private slots:
    void flightsOfEverySender_data();
    void flightsOfEverySender();
    void figuresOfAFlight();
    void reconnect_data();
    void reconnect();
    void unreadableCapture();

private:
    QTemporaryDir m_dir;
};

void TestFlightFinder::flightsOfEverySender_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<bool>("byArming");
    QTest::addColumn<int>("startSlackMs");
    QTest::addColumn<int>("endSlackMs");
    QTest::addColumn<QString>("model");
    // FrSky's sensors: moving once 10 km/h or 5 m up, landed at the last such moment.
    QTest::newRow("frsky") << int(dtsim::Sender::Frsky) << false << 3000 << 3000 << "датчики FrSky 4S";
    // Of the controllers only iNav sends its arming (in its mode digits, about once a second).
    QTest::newRow("inav") << int(dtsim::Sender::Inav) << true << 1500 << 1500 << "iNav 4S";
    QTest::newRow("betaflight") << int(dtsim::Sender::Betaflight) << false << 3000 << 3000 << "Betaflight 4S";
    QTest::newRow("ardupilot") << int(dtsim::Sender::ArduPilot) << false << 3000 << 3000 << "ArduPilot 4S";
}

void TestFlightFinder::flightsOfEverySender()
{
    QFETCH(int, sender);
    QFETCH(bool, byArming);
    QFETCH(int, startSlackMs);
    QFETCH(int, endSlackMs);
    QFETCH(QString, model);
    const QString path = m_dir.filePath(QStringLiteral("flights-%1.dtlog").arg(sender));
    QCOMPARE(simulated(dtsim::Sender(sender)).writeCapture(path, StartUtcMs), QString());

    const CaptureFlights found = scan(path);
    QVERIFY(found.readable);
    QVERIFY(!found.carryOut);
    QCOMPARE(int(found.flights.size()), Flights);
    for (int n = 0; n < Flights; ++n) {
        const dtsim::FlightModel::FlightPlan plan = dtsim::FlightModel::flightPlan(n);
        const FoundFlight &f = found.flights[std::size_t(n)];
        const qint64 start = qint64((byArming ? plan.arm : plan.takeOff) * 1000);
        const qint64 end = qint64((byArming ? plan.disarm : plan.landing) * 1000);
        QVERIFY2(std::abs(f.startMs - start) <= startSlackMs, qPrintable(QString::number(f.startMs)));
        QVERIFY2(std::abs(f.endMs - end) <= endSlackMs, qPrintable(QString::number(f.endMs)));
        QCOMPARE(f.startUtcMs, StartUtcMs + f.startMs);
        QCOMPARE(f.byArming, byArming);
        QCOMPARE(f.pieces, 1);
        QCOMPARE(f.suggestedModel(), model);
    }
}

void TestFlightFinder::figuresOfAFlight()
{
    const SimulatedFlight &sim = simulated(dtsim::Sender::Frsky);
    const QString path = m_dir.filePath(QStringLiteral("figures.dtlog"));
    QCOMPARE(sim.writeCapture(path, StartUtcMs), QString());
    const CaptureFlights found = scan(path);
    QCOMPARE(int(found.flights.size()), Flights);
    // The second flight: its ground is not the capture's first.
    const FoundFlight &f = found.flights[1];
    const auto maxOf = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    const auto minOf = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };

    const std::vector<double> alt = truthOf(sim, "alt", f.startMs, f.endMs);
    const std::vector<double> ground = truthOf(sim, "alt", 0, 5000);
    QVERIFY(f.maxHeightM);
    QVERIFY(std::abs(*f.maxHeightM - (maxOf(alt) - ground.front())) < 1.5);
    QVERIFY(f.topSpeedKmh);
    QVERIFY(std::abs(*f.topSpeedKmh - maxOf(truthOf(sim, "speed", f.startMs, f.endMs))) < 2);
    std::vector<double> distances;
    const std::vector<double> north = truthOf(sim, "north", f.startMs, f.endMs);
    const std::vector<double> east = truthOf(sim, "east", f.startMs, f.endMs);
    for (std::size_t i = 0; i < north.size(); ++i)
        distances.push_back(std::hypot(north[i], east[i]));
    QVERIFY(f.maxDistanceM);
    QVERIFY2(std::abs(*f.maxDistanceM - maxOf(distances)) < 5, qPrintable(QString::number(*f.maxDistanceM)));
    const std::vector<double> charge = truthOf(sim, "charge", f.startMs, f.endMs);
    QVERIFY2(std::abs(f.mAh - (charge.back() - charge.front())) < 0.02 * f.mAh, qPrintable(QString::number(f.mAh)));
    QVERIFY(f.minCellV);
    std::vector<double> cells;
    for (int c = 0; c < 4; ++c) {
        const std::vector<double> one = truthOf(sim, "cell" + std::to_string(c + 1), f.startMs, f.endMs);
        cells.insert(cells.end(), one.begin(), one.end());
    }
    QVERIFY2(std::abs(*f.minCellV - minOf(cells)) < 0.02, qPrintable(QString::number(*f.minCellV)));
    QVERIFY(f.minRssi);
    // The radio's side on its own: the lowest telemetry RSSI of the flight's link frames.
    std::optional<int> downlink;
    std::optional<int> uplink;
    for (const SimulatedFlight::Link &l : sim.links) {
        if (l.ms < f.startMs || l.ms > f.endMs)
            continue;
        downlink = std::min(downlink.value_or(l.downlinkRssi), l.downlinkRssi);
        uplink = std::min(uplink.value_or(l.uplinkRssi), l.uplinkRssi);
    }
    QVERIFY(downlink && uplink && *downlink != *uplink);
    QVERIFY(f.minTxRssi);
    QVERIFY2(std::abs(*f.minTxRssi - *downlink) <= 1, qPrintable(QString::number(*f.minTxRssi)));
    QVERIFY2(std::abs(*f.minRssi - *uplink) <= 1, qPrintable(QString::number(*f.minRssi)));
    QCOMPARE(f.cellCount, 4);
}

void TestFlightFinder::reconnect_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<int>("flights");
    // A dropout of 20 s in the first cruise: the flight runs on.
    QTest::newRow("frsky, 20 s") << int(dtsim::Sender::Frsky) << qint64(20000) << Flights;
    QTest::newRow("inav, 20 s") << int(dtsim::Sender::Inav) << qint64(20000) << Flights;
    // The next capture 3 min later is another session: the first flight ends at the cut.
    QTest::newRow("frsky, 3 min") << int(dtsim::Sender::Frsky) << qint64(180000) << Flights + 1;
}

void TestFlightFinder::reconnect()
{
    QFETCH(int, sender);
    QFETCH(qint64, gapMs);
    QFETCH(int, flights);
    const SimulatedFlight &sim = simulated(dtsim::Sender(sender));
    const qint64 cutMs = 250000;
    const QString first = m_dir.filePath(QStringLiteral("before-%1-%2.dtlog").arg(sender).arg(gapMs));
    const QString second = m_dir.filePath(QStringLiteral("after-%1-%2.dtlog").arg(sender).arg(gapMs));
    QCOMPARE(sim.writeCapture(first, StartUtcMs, 0, cutMs), QString());
    QCOMPARE(sim.writeCapture(second, StartUtcMs + cutMs + gapMs, cutMs + gapMs, Flights * cycleMs()), QString());

    const CaptureFlights a = scan(first);
    QVERIFY(a.flights.empty());
    QVERIFY(a.carryOut);
    // Handed on through the logbook, as between two scans.
    const std::optional<FlightCarry> carry = FlightCarry::fromJson(a.carryOut->toJson());
    QVERIFY(carry);
    const CaptureFlights b = scan(second, carry);
    QCOMPARE(b.endsCarried, gapMs <= FlightCarry::ReconnectMs);
    const int total = int(b.flights.size()) + (b.endsCarried ? 0 : 1);
    QCOMPARE(total, flights);

    const dtsim::FlightModel::FlightPlan plan = dtsim::FlightModel::flightPlan(0);
    if (b.endsCarried) {
        const FoundFlight &across = b.flights.front();
        QCOMPARE(across.pieces, 2);
        QCOMPARE(across.startUtcMs, carry->flight.startUtcMs);
        const double endS = across.byArming ? plan.disarm : plan.landing;
        QVERIFY2(std::abs(across.endUtcMs - StartUtcMs - qint64(endS * 1000)) <= 3000,
                 qPrintable(QString::number(across.endUtcMs - StartUtcMs)));
        // The height stays above the take-off's ground, not the reconnect's.
        QVERIFY(across.maxHeightM && *across.maxHeightM > 120);
        QVERIFY(across.mAh > carry->mAhBefore);
    } else {
        // Closed at its last moment before the cut; the rest is a flight of its own.
        QVERIFY(std::abs(carry->flight.endUtcMs - StartUtcMs - cutMs) <= 1000);
        QVERIFY(b.flights.front().startMs < 3000);
    }
    QVERIFY(!b.carryOut);
}

void TestFlightFinder::unreadableCapture()
{
    const QString path = m_dir.filePath(QStringLiteral("not-a-capture.dtlog"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no capture here");
    file.close();
    const CaptureFlights found = scan(path);
    QVERIFY(!found.readable);
    QVERIFY(found.problem.contains(path));
    QVERIFY(found.flights.empty());
}

QTEST_GUILESS_MAIN(TestFlightFinder)
#include "tst_FlightFinder.moc"
