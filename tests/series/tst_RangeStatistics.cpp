/*
 * Checks the count, minimum, maximum and mean that RangeStatistics::of gives for a time range of
 * one fixed series. The series has a short slow part, a long pause and a long dense part, so the
 * rows can place their ranges inside a part, across the pause or within it. The expected values
 * are worked out by hand from the sample formulas.
 */
#include "series/RangeStatistics.h"

#include <QTest>

namespace {

// Values 1..10 at 0, 1, …, 9 s, a pause, then 10,000 samples of i % 100 from 100 s at 10 ms.
Series known()
{
    Series s({QStringLiteral("x"), QStringLiteral("икс"), QString()});
    for (int i = 1; i <= 10; ++i)
        s.append((i - 1) * 1000, float(i));
    for (int i = 0; i < 10000; ++i)
        s.append(100000 + i * 10, float(i % 100));
    return s;
}

} // namespace

class TestRangeStatistics : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data();
    void knownValues();
};

void TestRangeStatistics::knownValues_data()
{
    QTest::addColumn<qint64>("t0");
    QTest::addColumn<qint64>("t1");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("mean");

    QTest::newRow("the first ten") << qint64(0) << qint64(10000) << qint64(10) << 1.0 << 10.0 << 5.5;
    // Takes the samples at 2, 3 and 4 s, values 3, 4 and 5; the 6 at exactly 5 s stays out.
    QTest::newRow("end is open") << qint64(2000) << qint64(5000) << qint64(3) << 3.0 << 5.0 << 4.0;
    // Values 9 and 10 before the pause and 0 and 1 after it: 20 / 4 = 5.
    QTest::newRow("across the gap") << qint64(8000) << qint64(100020) << qint64(4) << 0.0 << 10.0 << 5.0;
    // 10,000 samples over several blocks: the levels, not the samples, answer.
    QTest::newRow("the long run") << qint64(100000) << qint64(200000) << qint64(10000) << 0.0 << 99.0 << 49.5;
    // Samples 37 to 8999. Ninety full runs of 0 to 99 sum to 90 × 4950; the missing 0 to 36 take
    // away 36 × 37 / 2 = 666.
    QTest::newRow("a run off the levels' edges")
        << qint64(100000 + 37 * 10) << qint64(100000 + 9000 * 10) << qint64(9000 - 37) << 0.0 << 99.0
        << (90 * 4950.0 - 36 * 37 / 2.0) / (9000 - 37);
    // Without samples all figures are 0, the mean included, rather than NaN.
    QTest::newRow("inside the gap") << qint64(20000) << qint64(90000) << qint64(0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("empty range") << qint64(3000) << qint64(3000) << qint64(0) << 0.0 << 0.0 << 0.0;
}

void TestRangeStatistics::knownValues()
{
    QFETCH(qint64, t0);
    QFETCH(qint64, t1);
    QFETCH(qint64, count);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, mean);
    const RangeStatistics stats = RangeStatistics::of(known(), t0, t1);
    QCOMPARE(stats.count, count);
    QCOMPARE(stats.min, min);
    QCOMPARE(stats.max, max);
    QVERIFY2(qAbs(stats.mean - mean) < 1e-9, qPrintable(QString::number(stats.mean, 'g', 12)));
}

QTEST_GUILESS_MAIN(TestRangeStatistics)
#include "tst_RangeStatistics.moc"
