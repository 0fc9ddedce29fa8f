// Repeats an alarm owes at one look: all of them on their beat after an
// ordinary wait, and no more than a day's worth, still on the beat, after a
// look ages ahead that a garbled stamp made.

#include "alarms/AlarmTracker.h"

#include <QTest>

#include <limits>

class TestAlarmTracker : public QObject
{
    Q_OBJECT

private slots:
    void repeatsOwed_data();
    void repeatsOwed();
};

void TestAlarmTracker::repeatsOwed_data()
{
    QTest::addColumn<qint64>("lookMs");
    QTest::addColumn<qint64>("repeatMs");
    QTest::addColumn<qint64>("saidAtLeast");
    QTest::addColumn<qint64>("saidAtMost");
    constexpr qint64 day = AlarmTracker::MostRepeatsOwedMs;
    QTest::newRow("five beats") << qint64(50'000) << qint64(10'000) << qint64(5) << qint64(5);
    QTest::newRow("a day") << day << qint64(10'000) << day / 10'000 << day / 10'000;
    QTest::newRow("a year") << 365 * day << qint64(1000) << day / 1000 - 1 << day / 1000;
    QTest::newRow("the range's end") << std::numeric_limits<qint64>::max() << qint64(10'000)
                                     << day / 10'000 - 1 << day / 10'000;
}

void TestAlarmTracker::repeatsOwed()
{
    QFETCH(qint64, lookMs);
    QFETCH(qint64, repeatMs);
    QFETCH(qint64, saidAtLeast);
    QFETCH(qint64, saidAtMost);
    AlarmRule rule;
    rule.repeatMs = repeatMs;
    AlarmTracker tracker;
    QList<qint64> raised;
    QList<qint64> repeated;
    const auto report = [&](AlarmTracker::Step step, qint64 atMs) {
        (step == AlarmTracker::Step::Raised ? raised : repeated) << atMs;
    };
    tracker.update(AlarmTracker::Level::Breached, 0, 0, rule, report);
    tracker.update(AlarmTracker::Level::Breached, 0, lookMs, rule, report);
    QCOMPARE(raised, QList<qint64>{0});
    QVERIFY2(repeated.size() >= saidAtLeast && repeated.size() <= saidAtMost,
             qPrintable(QString::number(repeated.size())));
    for (qsizetype i = 0; i < repeated.size(); ++i) {
        QCOMPARE(repeated[i] % repeatMs, 0);
        if (i > 0)
            QCOMPARE(repeated[i] - repeated[i - 1], repeatMs);
    }
    // Up to the look, the last beat included.
    QVERIFY(repeated.last() <= lookMs);
    QVERIFY(lookMs - repeated.last() < repeatMs);
}

QTEST_GUILESS_MAIN(TestAlarmTracker)
#include "tst_AlarmTracker.moc"
