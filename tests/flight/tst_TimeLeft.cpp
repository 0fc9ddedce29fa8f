// The time left to the reserve, against the simulator's flight with a pack
// small enough to reach its reserve in the cruise: its truth tells the charge
// drawn from the pack, so the moment of the reserve is known. The flight is
// fed to FlightState frame by frame, with its current sensor and without.

#include "SmallPackFlight.h"
#include "flight/DischargeCurve.h"
#include "flight/FlightState.h"
#include "flight/TimeLeft.h"

#include <QTest>

#include <cmath>

namespace {

using SmallPackFlight::flight;
using SmallPackFlight::FlightMs;
using SmallPackFlight::PackMah;
using SmallPackFlight::ReservePercent;

// When the truth's charge drawn from the pack first reaches its reserve.
qint64 reserveReachedMs(const SimulatedFlight &f)
{
    for (const SimulatedFlight::Truth &t : f.truths) {
        if (t.group == "fast" && t.values.at("drawn") >= t.values.at("capacity") * (1 - ReservePercent / 100))
            return t.ms;
    }
    return -1;
}

struct Estimate
{
    qint64 atMs;
    TimeLeft left;
};

// The estimate every 10 s of the flight, the current frames (0x28) left out when asked.
std::vector<Estimate> estimates(double capacityMah, bool withCurrent)
{
    FlightState state;
    state.setPackCapacity(capacityMah, ReservePercent);
    std::vector<Estimate> result;
    qint64 nextMs = 10'000;
    for (const SimulatedFlight::Frame &f : flight().frames) {
        if (f.ms >= nextMs) {
            if (const std::optional<TimeLeft> t = state.timeLeft(f.ms))
                result.push_back({f.ms, *t});
            nextMs += 10'000;
        }
        if (withCurrent || f.id != 0x28)
            state.hubFrame({f.id, qint16(f.value), f.ms});
    }
    return result;
}

} // namespace

class TestTimeLeft : public QObject
{
    Q_OBJECT
private slots:
    void reserveIsReachedInTheCruise();
    void estimateMeetsTheTruth_data();
    void estimateMeetsTheTruth();
    void marksItsInput();
    void textRoundsDown_data();
    void textRoundsDown();
    void curveIsMonotonic();
};

void TestTimeLeft::reserveIsReachedInTheCruise()
{
    const qint64 reserve = reserveReachedMs(flight());
    QVERIFY2(reserve > 200'000 && reserve < FlightMs, qPrintable(QString::number(reserve)));
}

// From the cruise on: the true time left lies within the estimate's spread
// (the cells alone: or within a minute, the curve being no pack's own), the
// estimate never promises more than its spread allows, and the spread says
// something (under this share of the time left, or 1.5 min).
void TestTimeLeft::estimateMeetsTheTruth_data()
{
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<int>("basis");
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<double>("slackSeconds");
    QTest::addColumn<double>("spreadShare");
    QTest::newRow("charge") << true << int(TimeLeft::Basis::Charge) << qint64(100'000) << 0.0 << 0.5;
    QTest::newRow("cells alone") << false << int(TimeLeft::Basis::Voltage) << qint64(100'000) << 60.0 << 0.7;
}

void TestTimeLeft::estimateMeetsTheTruth()
{
    QFETCH(bool, withCurrent);
    QFETCH(int, basis);
    QFETCH(qint64, fromMs);
    QFETCH(double, slackSeconds);
    QFETCH(double, spreadShare);
    const qint64 reserve = reserveReachedMs(flight());
    int checked = 0;
    for (const Estimate &e : estimates(PackMah, withCurrent)) {
        if (e.atMs < fromMs || e.atMs > reserve)
            continue;
        const double truth = double(reserve - e.atMs) / 1000;
        const QString what = QStringLiteral("at %1 s: %2 ± %3 s, truth %4 s")
                                 .arg(e.atMs / 1000)
                                 .arg(e.left.seconds, 0, 'f', 0)
                                 .arg(e.left.spreadSeconds, 0, 'f', 0)
                                 .arg(truth, 0, 'f', 0);
        QCOMPARE(int(e.left.basis), basis);
        QVERIFY2(!e.left.stale && !e.left.doubtful, qPrintable(what));
        QVERIFY2(std::abs(e.left.seconds - truth) <= std::max(e.left.spreadSeconds, slackSeconds),
                 qPrintable(what));
        QVERIFY2(e.left.seconds - e.left.spreadSeconds <= truth, qPrintable(what));
        QVERIFY2(e.left.spreadSeconds <= std::max(90.0, truth * spreadShare), qPrintable(what));
        ++checked;
    }
    QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));
}

// The estimate is as trusted as the current it came from.
void TestTimeLeft::marksItsInput()
{
    FlightState state;
    state.setPackCapacity(PackMah, ReservePercent);
    qint64 lastMs = 0;
    for (const SimulatedFlight::Frame &f : flight().frames) {
        if (f.ms > 200'000)
            break;
        state.hubFrame({f.id, qint16(f.value), f.ms});
        lastMs = f.ms;
    }
    std::optional<TimeLeft> t = state.timeLeft(lastMs);
    QVERIFY(t && t->trusted());
    QCOMPARE(int(t->basis), int(TimeLeft::Basis::Charge));
    QVERIFY(!state.timeLeft(lastMs + 10'000)->trusted());
    QVERIFY(state.timeLeft(lastMs + 10'000)->stale);
    state.hubFrame({0x28, 6000, lastMs + 100});
    t = state.timeLeft(lastMs + 100);
    QVERIFY(t && t->doubtful && !t->stale);
}

void TestTimeLeft::textRoundsDown_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("spread");
    QTest::addColumn<QString>("text");
    QTest::newRow("seven") << 7 * 60 + 59.0 << 50.0 << QStringLiteral("7 ± 1 мин");
    QTest::newRow("wide spread") << 600.0 << 150.0 << QStringLiteral("10 ± 3 мин");
    QTest::newRow("under a minute") << 59.0 << 20.0 << QStringLiteral("0 мин");
    QTest::newRow("past the reserve") << -5.0 << 0.0 << QStringLiteral("0 мин");
    QTest::newRow("hours") << 3 * 3600.0 << 60.0 << QStringLiteral("> 99 мин");
}

void TestTimeLeft::textRoundsDown()
{
    QFETCH(double, seconds);
    QFETCH(double, spread);
    QFETCH(QString, text);
    TimeLeft t;
    t.seconds = seconds;
    t.spreadSeconds = spread;
    QCOMPARE(t.text(), text);
}

void TestTimeLeft::curveIsMonotonic()
{
    using C = BatteryPack::Chemistry;
    for (C chemistry : {C::LiPo, C::LiHV, C::LiIon}) {
        double last = -1;
        for (double v = 2.4; v <= 4.4; v += 0.01) {
            const double left = DischargeCurve::chargeLeft(v, chemistry);
            QVERIFY(left >= last && left >= 0 && left <= 1);
            last = left;
        }
        QCOMPARE(DischargeCurve::chargeLeft(BatteryPack::fullCellVolts(chemistry), chemistry), 1.0);
        QCOMPARE(DischargeCurve::chargeLeft(BatteryPack::emptyCellVolts(chemistry), chemistry), 0.0);
    }
}

QTEST_GUILESS_MAIN(TestTimeLeft)
#include "tst_TimeLeft.moc"
