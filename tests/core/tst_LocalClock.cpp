/*
 * Checks the conversion of UTC milliseconds to a local time of day. Most tests inject two
 * functions into the clock, one giving the UTC time and one giving the offset in seconds for a
 * moment, so results don't depend on the machine's zone. The last test uses the default clock and
 * brackets its reading between two system readings.
 */
#include "core/LocalClock.h"

#include <QDateTime>
#include <QTest>

#include <vector>

class TestLocalClock : public QObject
{
    Q_OBJECT

private slots:
    void timeOfDay_data();
    void timeOfDay();
    void offsetAskedOncePerMinute();
    void followsTheSystemClock();
};

namespace {

qint64 utc(int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2024, 3, 31), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

void TestLocalClock::timeOfDay_data()
{
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTC") << utc(14, 3, 27, 45) << 0 << "14:03:27:045";
    QTest::newRow("east") << utc(14, 3, 27, 45) << 3 * 3600 << "17:03:27:045";
    // 22:30 plus three hours is 25:30, which has to wrap to 01:30.
    QTest::newRow("east past midnight") << utc(22, 30, 0, 999) << 3 * 3600 << "01:30:00:999";
    QTest::newRow("west before midnight") << utc(1, 0, 0, 0) << -5 * 3600 << "20:00:00:000";
    QTest::newRow("half hour") << utc(23, 59, 59, 999) << 5 * 3600 + 1800 << "05:29:59:999";
    // One millisecond before the epoch is the end of the previous day; a plain remainder of a
    // negative number would stay negative.
    QTest::newRow("before 1970") << qint64(-1) << 0 << "23:59:59:999";
}

void TestLocalClock::timeOfDay()
{
    QFETCH(qint64, utcMs);
    QFETCH(int, offset);
    QFETCH(QString, expected);

    LocalClock clock([=] { return utcMs; }, [=](qint64) { return offset; });
    QCOMPARE(clock.now().toString(QStringLiteral("hh:mm:ss:zzz")), expected);
}

void TestLocalClock::offsetAskedOncePerMinute()
{
    // A daylight saving change at 01:00 UTC: +1 h before, +2 h from then on.
    const qint64 change = utc(1, 0, 0, 0);
    qint64 now = utc(0, 59, 0, 0);
    std::vector<qint64> asked;
    LocalClock clock([&] { return now; },
                     [&](qint64 at) {
                         asked.push_back(at);
                         return at < change ? 3600 : 7200;
                     });

    QCOMPARE(clock.now(), QTime(1, 59, 0, 0));
    now = utc(0, 59, 59, 999);
    QCOMPARE(clock.now(), QTime(1, 59, 59, 999));
    // Both readings fall within minute 00:59 UTC, so the second reuses the stored offset.
    QCOMPARE(asked.size(), size_t(1));
    now = change;
    QCOMPARE(clock.now(), QTime(3, 0, 0, 0));
    now = utc(1, 0, 30, 0);
    QCOMPARE(clock.now(), QTime(3, 0, 30, 0));
    // The reading at 01:00:00 opens a new minute and asks again, just in time for the change;
    // 01:00:30 asks nothing.
    QCOMPARE(asked, (std::vector<qint64>{utc(0, 59, 0, 0), change}));
}

void TestLocalClock::followsTheSystemClock()
{
    LocalClock clock;
    const QTime before = QTime::currentTime();
    const QTime got = clock.now();
    const QTime after = QTime::currentTime();
    // Distances within the day, so that a reading across midnight still compares.
    const auto since = [&](QTime t) {
        // Adding a day keeps the remainder positive: from 23:59:59.900 to 00:00:00.100 gives 200
        // ms.
        return (t.msecsSinceStartOfDay() - before.msecsSinceStartOfDay() + 86'400'000) % 86'400'000;
    };
    QVERIFY2(since(got) <= since(after), qPrintable(got.toString(QStringLiteral("hh:mm:ss:zzz"))));
}

QTEST_GUILESS_MAIN(TestLocalClock)
#include "tst_LocalClock.moc"
