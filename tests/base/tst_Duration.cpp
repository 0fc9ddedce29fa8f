/*
 * Checks how Duration::text() writes a count of milliseconds as hours, minutes and seconds. Each
 * row of text_data() gives a count, the two format choices and the expected string, and text()
 * runs once per row. It fetches the values by column name, so names and types must agree in both
 * functions. The rows cover the format choices, cutting of fractions, long times and negative
 * counts.
 */
#include "base/Duration.h"

#include <QTest>

#include <limits>

using Hours = Duration::Hours;
using Fraction = Duration::Fraction;

class TestDuration : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

// The three shapes the program prints: the flight time and the plots'
// cursor (h:mm:ss), the replay bar (hh:mm:ss), the recording's report
// (hh:mm:ss.zzz).
void TestDuration::text_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<Hours>("hours");
    QTest::addColumn<Fraction>("fraction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << Hours::AsNeeded << Fraction::None << "0:00:00";
    QTest::newRow("zero, two-digit hours") << qint64(0) << Hours::TwoDigits << Fraction::None << "00:00:00";
    QTest::newRow("zero with ms") << qint64(0) << Hours::TwoDigits << Fraction::Milliseconds
                                  << "00:00:00.000";
    QTest::newRow("59.999 s: seconds are cut, not rounded")
        << qint64(59'999) << Hours::AsNeeded << Fraction::None << "0:00:59";
    QTest::newRow("59.999 s with ms")
        << qint64(59'999) << Hours::TwoDigits << Fraction::Milliseconds << "00:00:59.999";
    QTest::newRow("9.92 s with ms") << qint64(9'920) << Hours::TwoDigits << Fraction::Milliseconds
                                    << "00:00:09.920";
    QTest::newRow("one minute") << qint64(60'000) << Hours::AsNeeded << Fraction::None << "0:01:00";
    QTest::newRow("one hour") << qint64(3'600'000) << Hours::AsNeeded << Fraction::None << "1:00:00";
    QTest::newRow("one hour, two-digit hours")
        << qint64(3'600'000) << Hours::TwoDigits << Fraction::None << "01:00:00";
    // 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4.
    QTest::newRow("1:02:03.004") << qint64(3'723'004) << Hours::TwoDigits << Fraction::Milliseconds
                                 << "01:02:03.004";
    // 90061000 ms is 25 hours and 61 seconds; hours do not wrap at 24 and no days are split off.
    QTest::newRow("over a day: hours go on")
        << qint64(90'061'000) << Hours::AsNeeded << Fraction::None << "25:01:01";
    // Two digits are the least width, not a limit: 360000000 ms is 100 hours, and all three digits
    // stay.
    QTest::newRow("over four days, two-digit hours")
        << qint64(360'000'000 + 5'000) << Hours::TwoDigits << Fraction::None << "100:00:05";
    // Cut towards zero: -1.5 s gives -1, not -2.
    QTest::newRow("negative: one sign before the whole")
        << qint64(-1'500) << Hours::AsNeeded << Fraction::None << "-0:00:01";
    QTest::newRow("negative with ms")
        << qint64(-61'500) << Hours::TwoDigits << Fraction::Milliseconds << "-00:01:01.500";
    // This value has no positive counterpart in qint64, so simply negating it would overflow. Its
    // size, 9223372036854775808 ms, is 2562047788015 hours and 775 seconds, and 775 s is 12:55.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << Hours::AsNeeded << Fraction::None
                                   << "-2562047788015:12:55";
}

void TestDuration::text()
{
    QFETCH(qint64, ms);
    QFETCH(Hours, hours);
    QFETCH(Fraction, fraction);
    QFETCH(QString, expected);
    QCOMPARE(Duration::text(ms, hours, fraction), expected);
}

QTEST_APPLESS_MAIN(TestDuration)
#include "tst_Duration.moc"
