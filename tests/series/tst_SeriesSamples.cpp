#include "series/SeriesSamples.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <vector>

namespace {

// Adds up a range one sample at a time. It does not clamp, so both indices must lie within the
// arrays; an end at or before the start gives an empty summary.
struct Reference
{
    std::vector<qint64> times;
    std::vector<float> values;

    SeriesSamples::Summary summary(qint64 from, qint64 to) const
    {
        SeriesSamples::Summary s;
        for (qint64 i = from; i < to; ++i)
            s.add(values[std::size_t(i)]);
        return s;
    }
};

// Non-decreasing times with repeats (one receive time per chunk) and a few long pauses.
Reference fill(SeriesSamples &samples, qint64 count, qint64 pauseMs, quint32 seed)
{
    std::mt19937 random(seed);
    Reference ref;
    qint64 t = 5'000'000'000; // a monotonic clock long after boot
    for (qint64 i = 0; i < count; ++i) {
        // About a third of the samples repeat the last time; the others advance by 1 to 40 ms.
        t += random() % 3 == 0 ? 0 : 1 + qint64(random() % 40);
        if (pauseMs > 0 && random() % 1000 == 0)
            t += pauseMs;
        // Eighths from -125 to 125 are exact as floats, so minimum and maximum can be compared for
        // equality.
        const float value = float(int(random() % 2001) - 1000) / 8;
        samples.append(t, value);
        ref.times.push_back(t);
        ref.values.push_back(value);
    }
    return ref;
}

void compareSummary(const SeriesSamples::Summary &got, const SeriesSamples::Summary &want)
{
    QCOMPARE(got.count, want.count);
    // Without samples there is no meaningful minimum or maximum to compare.
    if (want.count == 0)
        return;
    QCOMPARE(got.min, want.min);
    QCOMPARE(got.max, want.max);
    // Adding in another order may round differently. The tolerance grows with the sum, and the
    // added 1 keeps it above zero when the sum is near 0.
    QVERIFY(qAbs(got.sum - want.sum) < 1e-6 * (1 + qAbs(want.sum)));
}

} // namespace

class TestSeriesSamples : public QObject
{
    Q_OBJECT

private slots:
    void matchesAPlainArray_data();
    void matchesAPlainArray();
    void summaryOfAnyRangeMatchesBruteForce_data();
    void summaryOfAnyRangeMatchesBruteForce();
    void clearEmptiesEverything();
    void fullBlocksReadBackTheSame_data();
    void fullBlocksReadBackTheSame();
    void twinsHoldEqualBlocksOnce_data();
    void twinsHoldEqualBlocksOnce();
};

void TestSeriesSamples::matchesAPlainArray_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("pauseMs");
    QTest::newRow("empty") << qint64(0) << qint64(0);
    QTest::newRow("one") << qint64(1) << qint64(0);
    // The extra sample is the first of a second bucket; the block rows below do the same one level
    // up.
    QTest::newRow("one bucket and one") << qint64(SeriesSamples::BucketSize + 1) << qint64(0);
    QTest::newRow("one block exactly") << qint64(SeriesSamples::BlockSize) << qint64(0);
    QTest::newRow("one block and one") << qint64(SeriesSamples::BlockSize + 1) << qint64(0);
    QTest::newRow("many blocks") << qint64(5 * SeriesSamples::BlockSize + 77) << qint64(0);
    // Pauses of 30 days do not fit 32-bit times: blocks end early.
    QTest::newRow("30-day pauses") << qint64(3 * SeriesSamples::BlockSize + 5) << qint64(30) * 86'400'000;
}

void TestSeriesSamples::matchesAPlainArray()
{
    QFETCH(qint64, count);
    QFETCH(qint64, pauseMs);
    SeriesSamples samples;
    const Reference ref = fill(samples, count, pauseMs, 7);

    QCOMPARE(samples.size(), count);
    for (qint64 i = 0; i < count; ++i) {
        QCOMPARE(samples.timeAt(i), ref.times[std::size_t(i)]);
        QCOMPARE(samples.valueAt(i), ref.values[std::size_t(i)]);
    }
    // Every stored time, its neighbours, and times before and after all.
    std::vector<qint64> probes{0, ref.times.empty() ? 0 : ref.times.back() + 1};
    // The neighbours test both sides of each time. Where times repeat, the search has to return
    // the first of the equal ones.
    for (qint64 t : ref.times)
        probes.insert(probes.end(), {t - 1, t, t + 1});
    for (qint64 t : probes) {
        // The first index whose time is at or after t, or the size when there is none. The search
        // is then repeated from halfway, from one before and from the answer itself; the start is
        // held at 0 because want - 1 is -1 for the first sample.
        const qint64 want = std::lower_bound(ref.times.begin(), ref.times.end(), t) - ref.times.begin();
        QCOMPARE(samples.lowerBound(t), want);
        // Searching on from any index at or before the answer.
        for (qint64 from : {want / 2, want - 1, want})
            QCOMPARE(samples.lowerBound(t, std::max<qint64>(from, 0)), want);
    }
}

void TestSeriesSamples::summaryOfAnyRangeMatchesBruteForce_data()
{
    QTest::addColumn<qint64>("pauseMs");
    QTest::newRow("uniform blocks") << qint64(0);
    QTest::newRow("blocks ended early") << qint64(30) * 86'400'000;
}

void TestSeriesSamples::summaryOfAnyRangeMatchesBruteForce()
{
    QFETCH(qint64, pauseMs);
    SeriesSamples samples;
    // The 300 samples beyond four full blocks leave a part-filled one at the end.
    const qint64 n = 4 * SeriesSamples::BlockSize + 300;
    const Reference ref = fill(samples, n, pauseMs, 11);

    const qint64 bucket = SeriesSamples::BucketSize;
    const qint64 block = SeriesSamples::BlockSize;
    // Ranges on and off the bucket and block edges, empty and reversed ones.
    std::vector<std::pair<qint64, qint64>> ranges{
        {0, n},
        {0, 0},
        {5, 5},
        {9, 3},
        {-4, 10},
        {n - 3, n + 50},
        {0, bucket},
        {1, bucket},
        {bucket, 2 * bucket - 1},
        {0, block},
        {block - 1, block + 1},
        {63, 2 * block + 65},
        {block, 3 * block},
    };
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
        const qint64 a = qint64(random() % quint32(n));
        const qint64 b = qint64(random() % quint32(n));
        // The end is exclusive, so adding 1 keeps the range from being empty and lets it reach n.
        ranges.emplace_back(std::min(a, b), std::max(a, b) + 1);
    }
    for (const auto &[from, to] : ranges) {
        // States the expected handling of odd ranges: -4 to 10 means the first ten samples, n - 3
        // to n + 50 the last three, and a reversed range such as 9 to 3 is empty.
        const qint64 a = std::clamp<qint64>(from, 0, n);
        const qint64 b = std::clamp<qint64>(to, 0, n);
        compareSummary(samples.summary(from, to), ref.summary(a, std::max(a, b)));
    }
}

void TestSeriesSamples::clearEmptiesEverything()
{
    SeriesSamples samples;
    // Three samples beyond one block, so clearing has more than one block to drop.
    fill(samples, SeriesSamples::BlockSize + 3, 0, 5);
    samples.clear();
    QCOMPARE(samples.size(), qint64(0));
    QCOMPARE(samples.lowerBound(0), qint64(0));
    // A range past the end of an empty store counts nothing.
    QCOMPARE(samples.summary(0, 10).count, qint64(0));
    // Time 10 lies far below the times filled in before, so it is right only if the old times are
    // forgotten. The maximum in the same way must come from the new sample alone.
    samples.append(10, 2.5f);
    QCOMPARE(samples.timeAt(0), qint64(10));
    QCOMPARE(samples.summary(0, 1).max, 2.5f);
}

void TestSeriesSamples::fullBlocksReadBackTheSame_data()
{
    QTest::addColumn<int>("values"); // 0 whole, 1 whole with -0, 2 whole past 16 bits, 3 fractions
    QTest::addColumn<qint64>("pauseMs"); // inside a bucket of 64 samples
    QTest::addColumn<bool>("narrow");    // every full block's times and values in 2 bytes
    QTest::newRow("whole, dense") << 0 << qint64(0) << true;
    QTest::newRow("whole with -0") << 1 << qint64(0) << false;
    QTest::newRow("whole past 16 bits") << 2 << qint64(0) << false;
    QTest::newRow("fractions") << 3 << qint64(0) << false;
    QTest::newRow("whole, a pause of 70 s") << 0 << qint64(70'000) << false;
    QTest::newRow("whole, a pause of 65.5 s") << 0 << qint64(65'535 - 64 * 20) << true;
}

// However a full block is kept, every time and value reads back bit for bit,
// and searches and summaries give what a plain array gives.
void TestSeriesSamples::fullBlocksReadBackTheSame()
{
    QFETCH(int, values);
    QFETCH(qint64, pauseMs);
    QFETCH(bool, narrow);
    std::mt19937 random(11);
    SeriesSamples samples;
    Reference ref;
    qint64 t = 1'000'000;
    const qint64 count = 6 * SeriesSamples::BlockSize + 77;
    for (qint64 i = 0; i < count; ++i) {
        // Up to 20 ms apart, so a bucket spans at most 1.3 s but for the pause.
        t += qint64(random() % 21) + (i == SeriesSamples::BlockSize + 100 ? pauseMs : 0);
        const int whole = int(random() % 2001) - 1000;
        float value = float(whole);
        if (values == 1 && i == 2 * SeriesSamples::BlockSize + 5)
            value = -0.0f;
        if (values == 2 && i % 1000 == 999)
            value = whole < 0 ? -32768.0f - float(i) : 32768.0f + float(i);
        if (values == 3)
            value = float(whole) / 8;
        samples.append(t, value);
        ref.times.push_back(t);
        ref.values.push_back(value);
    }
    for (qint64 i = 0; i < count; ++i) {
        QCOMPARE(samples.timeAt(i), ref.times[std::size_t(i)]);
        QCOMPARE(std::bit_cast<quint32>(samples.valueAt(i)), std::bit_cast<quint32>(ref.values[std::size_t(i)]));
        const auto first = std::lower_bound(ref.times.begin(), ref.times.end(), ref.times[std::size_t(i)]);
        QCOMPARE(samples.lowerBound(ref.times[std::size_t(i)]), qint64(first - ref.times.begin()));
        QCOMPARE(samples.lowerBound(ref.times[std::size_t(i)] + 1, std::max<qint64>(i - 50, 0)),
                 qint64(std::upper_bound(ref.times.begin(), ref.times.end(), ref.times[std::size_t(i)]) -
                        ref.times.begin()));
    }
    for (int k = 0; k < 200; ++k) {
        const qint64 a = qint64(random() % quint32(count));
        const qint64 b = a + qint64(random() % quint32(count - a + 1));
        compareSummary(samples.summary(a, b), ref.summary(a, b));
    }
    // Six full blocks at 2 + 2 bytes a sample and the open one at 4 + 4: under
    // 6 bytes a sample all told, against over 9 were they all kept wide.
    if (narrow) {
        const double perSample = double(samples.memoryBytes()) / double(count);
        QVERIFY2(perSample < 6, qPrintable(QString::number(perSample)));
    }
}

void TestSeriesSamples::twinsHoldEqualBlocksOnce_data()
{
    QTest::addColumn<bool>("twinFirst"); // the twin known before the samples come, or after
    QTest::addColumn<qint64>("pauseMs");  // past 24 days a block ends early
    QTest::addColumn<qint64>("changed");  // the index of a sample that differs, or -1
    QTest::addColumn<int>("shared");
    const qint64 block = SeriesSamples::BlockSize;
    QTest::newRow("as they fill") << true << qint64(0) << qint64(-1) << 3;
    QTest::newRow("afterwards") << false << qint64(0) << qint64(-1) << 3;
    QTest::newRow("one sample differs") << true << qint64(0) << block + 17 << 2;
    QTest::newRow("blocks ended early") << false << qint64(3'000'000'000) << qint64(-1) << -1;
}

// A replay collects the curves read ahead of it again: what it shares must
// read the same, and what it appends later must reach neither copy's twin.
void TestSeriesSamples::twinsHoldEqualBlocksOnce()
{
    QFETCH(bool, twinFirst);
    QFETCH(qint64, pauseMs);
    QFETCH(qint64, changed);
    QFETCH(int, shared);
    const qint64 count = 3 * SeriesSamples::BlockSize + 100;
    auto twin = std::make_unique<SeriesSamples>();
    const Reference theirs = fill(*twin, count, pauseMs, 9);

    SeriesSamples own;
    if (twinFirst)
        own.setTwin(twin.get());
    Reference mine;
    for (qint64 i = 0; i < count; ++i) {
        const float value = theirs.values[std::size_t(i)] + (i == changed ? 1.0f : 0.0f);
        own.append(theirs.times[std::size_t(i)], value);
        mine.times.push_back(theirs.times[std::size_t(i)]);
        mine.values.push_back(value);
    }
    if (!twinFirst)
        own.setTwin(twin.get());
    // Every full block but the changed one; the open one never.
    if (shared < 0)
        QVERIFY2(own.sharedBlocks() > 3, qPrintable(QString::number(own.sharedBlocks())));
    else
        QCOMPARE(own.sharedBlocks(), shared);

    own.setTwin(nullptr);
    for (qint64 i = count; i < count + SeriesSamples::BlockSize; ++i) {
        own.append(mine.times.back() + 5, float(i));
        mine.times.push_back(mine.times.back() + 5);
        mine.values.push_back(float(i));
    }
    QCOMPARE(twin->size(), count);
    QCOMPARE(twin->summary(0, count).count, count);
    compareSummary(twin->summary(0, count), theirs.summary(0, count));
    twin.reset();
    QCOMPARE(own.size(), qint64(mine.times.size()));
    for (qint64 i = 0; i < own.size(); i += 97) {
        QCOMPARE(own.timeAt(i), mine.times[std::size_t(i)]);
        QCOMPARE(own.valueAt(i), mine.values[std::size_t(i)]);
    }
    compareSummary(own.summary(0, own.size()), mine.summary(0, own.size()));
    compareSummary(own.summary(changed < 0 ? 5 : changed, own.size() - 3),
                   mine.summary(changed < 0 ? 5 : changed, own.size() - 3));
}

QTEST_GUILESS_MAIN(TestSeriesSamples)
#include "tst_SeriesSamples.moc"
