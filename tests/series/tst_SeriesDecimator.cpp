/*
 * Compares SeriesDecimator::decimate with a slow reference that visits every sample. Both get the
 * same series, range and width and must agree on the columns, their first, last, lowest and
 * highest values, the joins between them and the neighbours just outside the range. The reference
 * recomputes values from the sample index and asks the series only where pieces start. A second
 * test checks the breaks against numbers worked out by hand.
 */
#include "series/SeriesDecimator.h"

#include <QTest>

#include <algorithm>
#include <random>

namespace {

// The remainder gives 97 different values, quarters from -10 to 14. They are exact as floats, so
// results can be compared for equality.
float valueOf(qint64 index)
{
    // Scattered but repeatable, with ties.
    return float(int((index * 2654435761u) % 97) - 40) / 4;
}

Series build(const QList<qint64> &times)
{
    Series s({QStringLiteral("x"), QStringLiteral("икс"), QString()});
    for (qint64 i = 0; i < times.size(); ++i)
        s.append(times[i], valueOf(i));
    return s;
}

// Every sample visited: the column it falls in by the formula, nothing else.
DecimatedSeries bruteForce(const Series &s, const QList<qint64> &times, qint64 t0, qint64 t1, int width)
{
    DecimatedSeries result;
    // No width or no time span means no columns and no neighbours; it also keeps the division
    // below from having a zero divisor.
    if (width <= 0 || t1 <= t0)
        return result;
    const qint64 n = times.size();
    qint64 first = n;
    qint64 end = n;
    // Going backwards leaves the lowest matching index in each variable, or n when no sample is
    // that late. This relies on times that never decrease.
    for (qint64 i = n - 1; i >= 0; --i) {
        if (times[i] >= t0)
            first = i;
        if (times[i] >= t1)
            end = i;
    }
    for (qint64 i = first; i < end; ++i) {
        // Multiplying before dividing keeps the precision. With range 0 to 10 and width 3, time 5
        // gives 15 / 10 = 1 and time 9 gives 27 / 10 = 2. Times stay below t1, so the column stays
        // below the width.
        const int c = int((times[i] - t0) * width / (t1 - t0));
        const float v = valueOf(i);
        // Times never go back, so neither do columns, and comparing with the last one is enough.
        if (result.columns.empty() || result.columns.back().column != c) {
            // The column's first sample decides the join. The sample before it may lie several
            // empty columns back, or left of the range.
            result.columns.push_back({c, v, v, v, v, i > 0 && !s.startsPiece(i)});
        } else {
            DecimatedSeries::Column &col = result.columns.back();
            col.last = v;
            col.min = std::min(col.min, v);
            col.max = std::max(col.max, v);
        }
    }
    // A neighbour outside the range counts only if the curve runs on to it. This holds for an
    // empty range too: 1001 to 1099 has no samples, yet gets the one at 1000 before it and the one
    // at 1100 after it.
    if (first > 0 && first < n && !s.startsPiece(first))
        result.before = DecimatedSeries::Point{times[first - 1], valueOf(first - 1)};
    if (end > 0 && end < n && !s.startsPiece(end))
        result.after = DecimatedSeries::Point{times[end], valueOf(end)};
    return result;
}

QList<qint64> steps(qint64 from, qint64 step, int count)
{
    QList<qint64> times;
    for (int i = 0; i < count; ++i)
        times.append(from + i * step);
    return times;
}

// A day of link frames: ~686 ms apart with jitter, repeated chunk times and a few dropouts.
QList<qint64> day()
{
    // A fixed seed gives the same day on every run, so a failure can be repeated.
    std::mt19937 random(1);
    QList<qint64> times;
    qint64 t = 1'000'000;
    for (int i = 0; i < 126000; ++i) {
        // About one sample in five repeats the time before it; the others come 400 to 1099 ms
        // later.
        t += random() % 5 == 0 ? 0 : 400 + qint64(random() % 700);
        if (random() % 20000 == 0)
            t += 60000;
        times.append(t);
    }
    return times;
}

// As text, a missing point and a present one can be compared and printed by the same check.
QString describe(const std::optional<DecimatedSeries::Point> &p)
{
    return p ? QStringLiteral("(%1, %2)").arg(p->timeMs).arg(p->value) : QStringLiteral("none");
}

} // namespace

class TestSeriesDecimator : public QObject
{
    Q_OBJECT

private slots:
    void matchesBruteForce_data();
    void matchesBruteForce();
    void breaksOnlyWherePiecesStart();
};

void TestSeriesDecimator::matchesBruteForce_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<qint64>("t0");
    QTest::addColumn<qint64>("t1");
    QTest::addColumn<int>("width");

    // Samples run from 0 to 29900, 35000 to 54900 and 60000 to 84750, which leaves two pauses of
    // 5.1 s.
    const QList<qint64> gaps = steps(0, 100, 300) + steps(35000, 100, 200) + steps(60000, 250, 100);
    QTest::newRow("gaps, several samples a column") << gaps << qint64(0) << qint64(85000) << 37;
    // A column is about 23 ms wide while samples are at least 100 ms apart, so most columns stay
    // empty and must not appear in the result.
    QTest::newRow("gaps, empty columns between samples") << gaps << qint64(-500) << qint64(90000) << 4000;
    QTest::newRow("gaps, zoomed into a piece's end") << gaps << qint64(29000) << qint64(36000) << 640;
    // No columns and no neighbours: the sample at 35000 starts a piece, so no line crosses this
    // range.
    QTest::newRow("gaps, range inside a gap") << gaps << qint64(31000) << qint64(34000) << 100;
    QTest::newRow("between two joined samples") << gaps << qint64(1001) << qint64(1099) << 100;
    QTest::newRow("single point") << QList<qint64>{500} << qint64(0) << qint64(1000) << 10;
    // The end of the range is exclusive, so this sample is outside, and with nothing before it
    // there is no join to report.
    QTest::newRow("single point at the range end") << QList<qint64>{1000} << qint64(0) << qint64(1000) << 10;
    // Times 5 and 6 both fall into column 1, so five samples share it, and 9 falls into column 2.
    QTest::newRow("repeated times") << QList<qint64>{5, 5, 5, 6, 6, 9} << qint64(0) << qint64(10) << 3;
    QTest::newRow("range narrower than one pixel") << gaps << qint64(1000) << qint64(1001) << 1920;
    QTest::newRow("range of a few pixels' time") << gaps << qint64(995) << qint64(1205) << 1920;
    QTest::newRow("empty range") << gaps << qint64(2000) << qint64(2000) << 100;
    QTest::newRow("reversed range") << gaps << qint64(3000) << qint64(2000) << 100;
    QTest::newRow("zero width") << gaps << qint64(0) << qint64(85000) << 0;
    QTest::newRow("range after the data") << gaps << qint64(90000) << qint64(100000) << 100;
    QTest::newRow("range before the data") << gaps << qint64(-9000) << qint64(-10) << 100;
    QTest::newRow("range beyond both ends") << gaps << qint64(-50000) << qint64(150000) << 300;
    QTest::newRow("no samples") << QList<qint64>{} << qint64(0) << qint64(1000) << 100;
    const QList<qint64> aDay = day();
    // The added millisecond takes in the last sample, which the open end would leave out.
    QTest::newRow("a day at full width") << aDay << aDay.first() << aDay.last() + 1 << 1920;
    QTest::newRow("a day, narrow plot") << aDay << aDay.first() << aDay.last() + 1 << 7;
    QTest::newRow("an hour of a day") << aDay << aDay[50000] - 7 << aDay[50000] + 3'600'000 << 1913;
}

void TestSeriesDecimator::matchesBruteForce()
{
    QFETCH(QList<qint64>, times);
    QFETCH(qint64, t0);
    QFETCH(qint64, t1);
    QFETCH(int, width);
    const Series s = build(times);
    const DecimatedSeries got = SeriesDecimator::decimate(s, t0, t1, width);
    const DecimatedSeries want = bruteForce(s, times, t0, t1, width);

    // The sizes have to agree first, because the loop indexes both lists by the reference's
    // length.
    QCOMPARE(got.columns.size(), want.columns.size());
    for (std::size_t i = 0; i < want.columns.size(); ++i) {
        const DecimatedSeries::Column &g = got.columns[i];
        const DecimatedSeries::Column &w = want.columns[i];
        QCOMPARE(g.column, w.column);
        QCOMPARE(g.first, w.first);
        QCOMPARE(g.last, w.last);
        QCOMPARE(g.min, w.min);
        QCOMPARE(g.max, w.max);
        QCOMPARE(g.joinsPrevious, w.joinsPrevious);
    }
    QCOMPARE(describe(got.before), describe(want.before));
    QCOMPARE(describe(got.after), describe(want.after));
}

void TestSeriesDecimator::breaksOnlyWherePiecesStart()
{
    // Three pieces of 30 s, 20 s and 25 s, with 5 s and 5.1 s pauses between.
    const Series s = build(steps(0, 100, 300) + steps(35000, 100, 200) + steps(60000, 250, 100));
    const DecimatedSeries d = SeriesDecimator::decimate(s, 0, 85000, 85);
    // Each column is one second wide. Columns 30 to 34 and 55 to 59 fall into the pauses and are
    // missing, which leaves 75.
    QCOMPARE(d.columns.size(), std::size_t(85 - 5 - 5));
    QList<int> breaks;
    for (const DecimatedSeries::Column &c : d.columns) {
        if (!c.joinsPrevious)
            breaks.append(c.column);
    }
    // Column 0 counts as a break because the very first sample has nothing to join.
    QCOMPARE(breaks, (QList<int>{0, 35, 60}));
    // The range covers the whole series, so no sample is left outside on either side.
    QVERIFY(!d.before && !d.after);
}

QTEST_GUILESS_MAIN(TestSeriesDecimator)
#include "tst_SeriesDecimator.moc"
