// The catalog that the page, the curves, the csv and the alarms read: keys
// and orders they rely on, and the hub data IDs said to carry each quantity,
// against what FlightState does with the simulator's frames.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

using Measure = FlightState::Measure;
using Entry = QuantityCatalog::Entry;

namespace {

struct Frame
{
    bool link;
    HubFrameSample hub;
    LinkFrameSample linkValues;
};

struct Recorder : dtsim::StreamSink
{
    explicit Recorder(const dtsim::ReceiverSimulator &sim) : sim(sim) {}

    void write(const std::uint8_t *, std::size_t) override {}
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        frames.push_back({false, {v.id, qint16(v.value), sim.timeUs() / 1000}, {}});
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        frames.push_back({true, {}, {v.a1, v.a2, v.rssiTx, v.rssiRx, sim.timeUs() / 1000}});
    }

    const dtsim::ReceiverSimulator &sim;
    std::vector<Frame> frames;
};

struct Seen
{
    bool hasValue;
    double value;
    qint64 timeMs;
    bool operator==(const Seen &) const = default;
};

Seen seen(const FlightState &state, Measure m)
{
    const Quantity &q = state.quantity(m);
    return {q.hasValue(), q.value(), q.timeMs()};
}

// "39:125 3A:12": hub frames 10 ms apart.
std::vector<Frame> handFrames(const QString &text)
{
    std::vector<Frame> frames;
    qint64 t = 0;
    for (const QString &frame : text.split(u' ')) {
        const QStringList parts = frame.split(u':');
        frames.push_back({false, {parts[0].toInt(nullptr, 16), qint16(parts[1].toInt()), t += 10}, {}});
    }
    return frames;
}

std::vector<Frame> simulatedFrames(quint64 seed)
{
    dtsim::ReceiverSimulator sim(seed);
    Recorder recorder(sim);
    sim.runUntil(300'000'000, recorder);
    return std::move(recorder.frames);
}

// The (dense) orders of one use, from 0 up.
QList<int> orders(int Entry::*position)
{
    QList<int> list;
    for (const Entry &e : QuantityCatalog::Entries) {
        if (e.*position >= 0)
            list << e.*position;
    }
    std::sort(list.begin(), list.end());
    return list;
}

QList<int> upTo(int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << i;
    return list;
}

} // namespace

class TestQuantityCatalog : public QObject
{
    Q_OBJECT

private slots:
    void keysAndOrdersAreUniqueAndComplete();
    void everyChangeComesWithAFrameThatCarriesIt_data();
    void everyChangeComesWithAFrameThatCarriesIt();
};

// A key used twice would join two curves; an order left out or used twice
// would leave a curve or a csv column empty.
void TestQuantityCatalog::keysAndOrdersAreUniqueAndComplete()
{
    QSet<QString> keys;
    for (const Entry &e : QuantityCatalog::Entries) {
        const QString key = QString::fromLatin1(e.key);
        QVERIFY2(!keys.contains(key), e.key);
        keys.insert(key);
        QVERIFY2(e.caption && *e.caption, e.key);
        QVERIFY2(e.plotOrder < 0 || e.plotLabel, e.key);
        QVERIFY2(e.csvOrder < 0 || e.csvName, e.key);
        QVERIFY2(e.stale.minMs > 0 && e.stale.periods > 0, e.key);
        // The link's curves are SeriesSubscriber's, named from here too.
        if (key.startsWith(QLatin1String("link.")))
            QVERIFY2(e.plotLabel && e.plotOrder < 0, e.key);
    }
    QCOMPARE(orders(&Entry::plotOrder), upTo(QuantityCatalog::PlotCount));
    QCOMPARE(orders(&Entry::csvOrder), upTo(QuantityCatalog::CsvCount));
}

void TestQuantityCatalog::everyChangeComesWithAFrameThatCarriesIt_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<Sender>("sender");
    QTest::newRow("simulated flight, seed 1") << quint64(1) << QString() << Sender::Auto;
    QTest::newRow("simulated flight, seed 42") << quint64(42) << QString() << Sender::Auto;
    // What the simulator does not send: VFAS in tenths and in hundredths,
    // and FAS whole parts left alone, completed by the next frame.
    QTest::newRow("VFAS and lone FAS parts")
        << quint64(0) << QStringLiteral("39:125 39:2125 3A:12 28:50 3A:11 02:20 3A:13 3B:5") << Sender::Auto;
    // What only a flight controller sends, as each sends it.
    QTest::newRow("Betaflight") << quint64(0)
                                << QStringLiteral("39:148 06:2080 06:2096 06:2080 05:8 05:350 17:1280 18:7")
                                << Sender::Betaflight;
    QTest::newRow("iNav") << quint64(0) << QStringLiteral("39:148 02:-25531 05:3912 06:1984 17:1280 18:7")
                          << Sender::INav;
    QTest::newRow("ArduPilot") << quint64(0) << QStringLiteral("05:123 02:6 04:80 39:148") << Sender::ArduPilot;
}

// The alarms and the track look at a quantity on the frames said to carry
// it: a hub data ID missing from the catalog would leave its alarm deaf to
// it. A value completes on the frame that carries its last part, or (a lone
// whole part) on the frame after it.
void TestQuantityCatalog::everyChangeComesWithAFrameThatCarriesIt()
{
    QFETCH(quint64, seed);
    QFETCH(QString, frames);
    QFETCH(Sender, sender);

    FlightState state;
    state.setSender(sender);
    QuantitySet previous;
    QSet<int> changedSomewhere;
    std::array<Seen, QuantityCatalog::Count> before{};
    for (const Frame &f : seed ? simulatedFrames(seed) : handFrames(frames)) {
        if (f.link)
            state.linkFrame(f.linkValues);
        else
            state.hubFrame(f.hub);
        const QuantitySet carried = state.frameQuantities();
        if (!f.link)
            QCOMPARE(carried, QuantityCatalog::carriedBy(f.hub.dataId));
        for (int i = 0; i < QuantityCatalog::Count; ++i) {
            const Seen now = seen(state, Measure(i));
            if (now == before[std::size_t(i)])
                continue;
            changedSomewhere.insert(i);
            QVERIFY2(carried.contains(Measure(i)) || previous.contains(Measure(i)),
                     qPrintable(QStringLiteral("%1 changed on a frame of 0x%2")
                                    .arg(QLatin1String(QuantityCatalog::Entries[std::size_t(i)].key))
                                    .arg(f.link ? -1 : f.hub.dataId, 2, 16, QLatin1Char('0'))));
            before[std::size_t(i)] = now;
        }
        previous = carried;
    }
    // The flight moves every quantity FrSky's sensors send, or the check
    // above saw too little; the controllers' own come in the rows after it.
    if (seed)
        QCOMPARE(changedSomewhere.size(), QuantityCatalog::Count - SenderConventions::OwnCount);
    else if (sender != Sender::Auto)
        QVERIFY(changedSomewhere.contains(int(Measure::Satellites)));
    else
        QVERIFY(changedSomewhere.contains(int(Measure::BatteryVoltage)));
}

QTEST_GUILESS_MAIN(TestQuantityCatalog)
#include "tst_QuantityCatalog.moc"
