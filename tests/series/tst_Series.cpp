/*
 * Checks how Series splits its samples into pieces and which value it gives for a time. The
 * helpers build a series from a list of times and collect the indices where pieces start, so a row
 * only has to state times and expected starts. A break comes from a pause longer than the
 * threshold, fixed or learnt from the spacing, or from an explicit breakCurve. The same idea of a
 * gap decides when a lookup by time has no answer.
 */
#include "series/Series.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The value is the time divided by 100, so a looked-up value tells which sample it came from. A
// fixed gap of 0 leaves the threshold automatic; it is set before the first append so that it
// applies to every sample.
Series seriesAt(const QList<qint64> &times, qint64 fixedGapMs = 0)
{
    Series s({QStringLiteral("x"), QStringLiteral("икс"), QString()});
    s.gapThreshold().setFixedMs(fixedGapMs);
    for (qint64 t : times)
        s.append(t, float(t) / 100);
    return s;
}

QList<qint64> steps(qint64 from, qint64 step, int count)
{
    QList<qint64> times;
    for (int i = 0; i < count; ++i)
        times.append(from + i * step);
    return times;
}

// Index 0 is left out because the first sample starts a piece in any case, so the piece count is
// one more than the length of this list.
QList<qint64> pieceStarts(const Series &s)
{
    QList<qint64> starts;
    for (qint64 i = 1; i < s.size(); ++i) {
        if (s.startsPiece(i))
            starts.append(i);
    }
    return starts;
}

} // namespace

class TestSeries : public QObject
{
    Q_OBJECT

private slots:
    void breaksWhereNoSampleCameForTooLong_data();
    void breaksWhereNoSampleCameForTooLong();
    void breakCurveStartsAPieceAtTheNextSample();
    void refusesSamplesThatWouldBreakTimeOrder();
    void valueAtTimeIsNoneInGaps_data();
    void valueAtTimeIsNoneInGaps();
};

// Starts are sample indices. In the slow series the step from 45000 to 60000 is exactly 15 s and
// joins, while 70000 to 90000 is 20 s and breaks at index 13. After the long first pause forty
// samples at 1 s bring the threshold down again, so a 10 s pause breaks at index 41.
void TestSeries::breaksWhereNoSampleCameForTooLong_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<qint64>("fixedGapMs");
    QTest::addColumn<QList<qint64>>("starts");

    QTest::newRow("steady 100 ms") << steps(0, 100, 50) << qint64(0) << QList<qint64>{};
    QTest::newRow("repeated chunk times")
        << QList<qint64>{0, 0, 0, 100, 100, 200} << qint64(0) << QList<qint64>{};
    // From 900 to 5900 is 5 s, so the eleventh sample, index 10, starts a new piece.
    QTest::newRow("a 5 s pause in 100 ms steps")
        << steps(0, 100, 10) + steps(5900, 100, 10) << qint64(0) << QList<qint64>{10};
    // From 900 to 3900 is 3000 ms; only a longer pause breaks the curve.
    QTest::newRow("a pause of exactly 3 s joins")
        << steps(0, 100, 10) + steps(3900, 100, 10) << qint64(0) << QList<qint64>{};
    // The first pause breaks but teaches the period: 5 s steps join after it,
    // and only more than 3 × 5 s breaks them.
    QTest::newRow("slow series") << steps(0, 5000, 10) + steps(45000 + 15000, 5000, 3) +
                                        steps(70000 + 20000, 5000, 3)
                                 << qint64(0) << QList<qint64>{1, 13};
    // A long first pause is unlearnt quickly.
    QTest::newRow("long first pause, then 1 s steps")
        << QList<qint64>{0} + steps(60000, 1000, 40) + steps(99000 + 10000, 1000, 5) << qint64(0)
        << QList<qint64>{1, 41};
    // The 500 ms from 400 to 900 exceed the fixed 300 ms, though the automatic threshold would
    // join them.
    QTest::newRow("fixed threshold") << steps(0, 100, 5) + steps(900, 100, 5) << qint64(300)
                                     << QList<qint64>{5};
}

void TestSeries::breaksWhereNoSampleCameForTooLong()
{
    QFETCH(QList<qint64>, times);
    QFETCH(qint64, fixedGapMs);
    QFETCH(QList<qint64>, starts);
    const Series s = seriesAt(times, fixedGapMs);
    // A refused append would go unnoticed in seriesAt; the size shows that all times were taken.
    QCOMPARE(s.size(), qint64(times.size()));
    QCOMPARE(pieceStarts(s), starts);
    QCOMPARE(s.pieceCount(), qint64(starts.size() + 1));
    QVERIFY(s.startsPiece(0));
}

// The sample at 500 follows in step and would join by time alone. The break applies once: the
// sample at 600 joins again.
void TestSeries::breakCurveStartsAPieceAtTheNextSample()
{
    Series s = seriesAt(steps(0, 100, 5));
    s.breakCurve();
    s.append(500, 1);
    s.append(600, 1);
    QCOMPARE(pieceStarts(s), QList<qint64>{5});
}

void TestSeries::refusesSamplesThatWouldBreakTimeOrder()
{
    Series s = seriesAt({100, 200});
    QVERIFY(!s.append(199, 1));
    QVERIFY(!s.append(300, std::numeric_limits<float>::quiet_NaN()));
    QCOMPARE(s.size(), qint64(2));
    // An equal time is allowed. That 200 is still accepted also shows that the refused sample at
    // 300 did not move the last time on.
    QVERIFY(s.append(200, 7));
    QCOMPARE(s.valueAt(2), 7.0f);
}

void TestSeries::valueAtTimeIsNoneInGaps_data()
{
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<double>("value"); // NaN: none

    const double none = std::nan("");
    QTest::newRow("before the first") << qint64(-1) << none;
    QTest::newRow("at the first") << qint64(0) << 0.0;
    // The earlier sample holds until the next one: 150 gives the 1.0 of time 100, with no
    // interpolation to 1.5.
    QTest::newRow("between samples") << qint64(150) << 1.0;
    QTest::newRow("last before the gap") << qint64(1000) << 10.0;
    QTest::newRow("inside the gap") << qint64(5000) << none;
    QTest::newRow("first after the gap") << qint64(10000) << 100.0;
    // The last sample, at 10500, stays valid for exactly the 3 s threshold; one millisecond more,
    // in the next row, gives none.
    QTest::newRow("shortly after the end") << qint64(10500 + 3000) << 105.0;
    QTest::newRow("long after the end") << qint64(10500 + 3001) << none;
}

void TestSeries::valueAtTimeIsNoneInGaps()
{
    QFETCH(qint64, timeMs);
    QFETCH(double, value);
    const Series s = seriesAt(steps(0, 100, 11) + steps(10000, 100, 6));
    const std::optional<float> got = s.valueAtTime(timeMs);
    // NaN is unequal even to itself, so the marker for no value has to be recognised with isnan.
    if (std::isnan(value))
        QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
    else
        QCOMPARE(got, std::optional<float>(float(value)));
}

QTEST_GUILESS_MAIN(TestSeries)
#include "tst_Series.moc"
