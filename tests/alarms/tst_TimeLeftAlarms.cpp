// The time-left callout and alarm on the simulator's flight with a pack that
// reaches its reserve in the cruise: each listed minute said once, when the
// truth's charge and current say that many minutes are left at the present
// draw (the climb's draw too), the alarm at its threshold, and nothing raised
// from a current that went stale or doubtful.

#include "SmallPackFlight.h"
#include "alarms/AlarmEngine.h"
#include "flight/FlightState.h"

#include <QTest>

#include <functional>

namespace {

using SmallPackFlight::flight;
using SmallPackFlight::FlightMs;
using SmallPackFlight::PackMah;
using SmallPackFlight::ReservePercent;

// The seconds to the reserve at the current of the truth's last fast group before `ms`.
double truthLeftAt(qint64 ms)
{
    double left = -1;
    for (const SimulatedFlight::Truth &t : flight().truths) {
        if (t.ms > ms)
            break;
        if (t.group == "fast" && t.values.at("current") > 0)
            left = (PackMah * (1 - ReservePercent / 100) - t.values.at("drawn")) /
                   (t.values.at("current") / 3.6);
    }
    return left;
}

// What a frame becomes: its value, or nothing to drop it.
using Tamper = std::function<std::optional<int>(const SimulatedFlight::Frame &)>;

std::vector<AlarmEvent> alarmsOf(const Tamper &tamper)
{
    FlightState state;
    state.setPackCapacity(PackMah, ReservePercent);
    AlarmEngine engine(state);
    AlarmSettings settings;
    settings.rule(AlarmId::TimeLeftLow).enabled = true;
    settings.rule(AlarmId::TimeLeftCallout).enabled = true;
    engine.setSettings(settings);
    std::vector<AlarmEvent> events;
    engine.setListener([&events](const AlarmEvent &e) {
        if (e.id == AlarmId::TimeLeftLow || e.id == AlarmId::TimeLeftCallout)
            events.push_back(e);
    });
    for (const SimulatedFlight::Frame &f : flight().frames) {
        const std::optional<int> value = tamper(f);
        if (!value)
            continue;
        const HubFrameSample sample{f.id, qint16(*value), f.ms};
        state.hubFrame(sample);
        engine.hubFrame(sample);
    }
    return events;
}

} // namespace

class TestTimeLeftAlarms : public QObject
{
    Q_OBJECT
private slots:
    void calledAtTheTruthsMinutes();
    void untrustedCurrentRaisesNothing_data();
    void untrustedCurrentRaisesNothing();
};

void TestTimeLeftAlarms::calledAtTheTruthsMinutes()
{
    const std::vector<AlarmEvent> events = alarmsOf([](const SimulatedFlight::Frame &f) { return f.value; });
    // What is said, and the time left then: just under, the alarm after its 2 s debounce.
    const std::vector<std::pair<QString, double>> expected{
        {QStringLiteral("Осталось пять минут"), 5 * 60},
        {QStringLiteral("Осталось три минуты"), 3 * 60},
        {QStringLiteral("Батарея: осталось мало"), 2 * 60 - 2},
        {QStringLiteral("Осталось одна минута"), 60},
    };
    std::vector<const AlarmEvent *> said;
    for (const AlarmEvent &e : events) {
        if (e.kind == AlarmEvent::Kind::Raised)
            said.push_back(&e);
    }
    QCOMPARE(said.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(said[i]->spoken, expected[i].first);
        const double truth = truthLeftAt(said[i]->timeMs);
        QVERIFY2(truth <= expected[i].second + 10 && truth >= expected[i].second - 20,
                 qPrintable(QStringLiteral("%1 at %2 s: %3 s left")
                                .arg(said[i]->spoken)
                                .arg(said[i]->timeMs / 1000)
                                .arg(truth, 0, 'f', 0)));
    }
    QCOMPARE(said[2]->id, AlarmId::TimeLeftLow);
    QCOMPARE(said[2]->valueText, QStringLiteral("1.9 мин"));
}

// From 250 s the current frames stop, or carry 600 A: the estimate before
// them said five minutes, and nothing after.
void TestTimeLeftAlarms::untrustedCurrentRaisesNothing_data()
{
    QTest::addColumn<bool>("stale");
    QTest::newRow("stale") << true;
    QTest::newRow("doubtful") << false;
}

void TestTimeLeftAlarms::untrustedCurrentRaisesNothing()
{
    QFETCH(bool, stale);
    constexpr qint64 FromMs = 250'000;
    const std::vector<AlarmEvent> events =
        alarmsOf([stale](const SimulatedFlight::Frame &f) -> std::optional<int> {
            if (f.id != 0x28 || f.ms < FromMs)
                return f.value;
            return stale ? std::nullopt : std::optional<int>(6000);
        });
    QCOMPARE(events.size(), std::size_t(1));
    QCOMPARE(events[0].spoken, QStringLiteral("Осталось пять минут"));
    QVERIFY(events[0].timeMs < FromMs);
}

QTEST_GUILESS_MAIN(TestTimeLeftAlarms)
#include "tst_TimeLeftAlarms.moc"
