// Record times a garbled capture pushed to the ends of the 64-bit range (the
// reader wraps them): a step across the range reads as the longest one
// there is, forward or back, never as the short one its wrapped difference
// would make.

#include "flight/ArrivalPeriod.h"
#include "flight/FlightState.h"
#include "decode/HubDataId.h"

#include <QTest>

#include <limits>

namespace {

constexpr qint64 Lowest = std::numeric_limits<qint64>::min();
constexpr qint64 Highest = std::numeric_limits<qint64>::max();

} // namespace

class TestTimesAtTheRangeEnds : public QObject
{
    Q_OBJECT

private slots:
    void arrivalPeriod_data();
    void arrivalPeriod();
    void flightStateAcrossTheRange();
};

void TestTimesAtTheRangeEnds::arrivalPeriod_data()
{
    QTest::addColumn<QList<qint64>>("arrivals");
    QTest::addColumn<qint64>("usualMs");
    QTest::newRow("ordinary") << QList<qint64>{0, 20, 40} << qint64(20);
    QTest::newRow("lowest to highest") << QList<qint64>{Lowest, Highest}
                                       << qint64(std::numeric_limits<qint32>::max());
    QTest::newRow("past the highest") << QList<qint64>{Highest - 5, Lowest + 5} << qint64(0);
    QTest::newRow("near the lowest") << QList<qint64>{Lowest, Lowest + 30, Lowest + 60} << qint64(30);
}

void TestTimesAtTheRangeEnds::arrivalPeriod()
{
    QFETCH(QList<qint64>, arrivals);
    QFETCH(qint64, usualMs);
    ArrivalPeriod period;
    for (const qint64 ms : arrivals)
        period.arrived(ms);
    QCOMPARE(period.usualMs(), usualMs);
}

void TestTimesAtTheRangeEnds::flightStateAcrossTheRange()
{
    FlightState state;
    state.linkFrame({100, 100, 90, 80, Lowest + 10});
    // Ages ago, not 11 ms ahead.
    QVERIFY(state.linkLost(Highest));
    QVERIFY(state.quantity(FlightState::Measure::UplinkRssi).isStale(Highest));
    QVERIFY(!state.linkLost(Lowest + 20));
    // Counted within its second, even with the second reaching below the range.
    QCOMPARE(state.linkFramesPerSecond(Lowest + 500), 1);

    // A current that wrapped past the end is no 11 ms of charge.
    state.hubFrame({HubDataId::Current, 200, Highest - 5});
    state.hubFrame({HubDataId::Current, 200, Lowest + 5});
    QCOMPARE(state.consumedMah(), 0.0);
    state.hubFrame({HubDataId::Current, 200, Lowest + 1805});
    QCOMPARE(state.consumedMah(), 10.0);
}

QTEST_GUILESS_MAIN(TestTimesAtTheRangeEnds)
#include "tst_TimesAtTheRangeEnds.moc"
