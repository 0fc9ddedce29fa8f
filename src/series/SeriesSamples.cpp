/*
 * Stores samples in blocks and answers index, time and summary queries without walking all of
 * them. Samples go into the last block, the only one written to; when it can take no more,
 * startBlock() seals it into smaller arrays, opens the next and tries to replace the sealed one
 * with the twin's equal block. Each block keeps its total and the min, max and sum of every
 * bucket, so summary() touches raw samples only at the ragged ends of a range. Searches rely on
 * times never going backwards, which append() does not check.
 */
#include "SeriesSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
constexpr int BucketsPerBlock = SeriesSamples::BlockSize / SeriesSamples::BucketSize;
}

// While a block fills, 4 bytes of time and 4 of value a sample. Once full,
// the times of a block whose every 64 samples span at most 65.5 s take 2
// bytes after their bucket's first, and whole values that fit 16 bits (the
// link's strengths and voltages, the hub's raw words) 2 bytes: most of a day
// then takes half the room, and every sample reads back the same.
struct SeriesSamples::Block
{
    qint64 firstIndex = 0;
    qint64 baseMs = 0;
    int count = 0;
    int capacity = BlockSize;
    // Covers the whole block and is kept up to date by each append, so a fully covered block costs
    // one read.
    Summary total;
    // Exactly one of the two time arrays is set, and likewise one of the two value arrays; which
    // one it is tells the readers how to decode.
    std::unique_ptr<qint32[]> wideTime; // ms after baseMs
    std::unique_ptr<quint16[]> narrowTime; // ms after the bucket's first sample
    std::unique_ptr<float[]> wideValue;
    std::unique_ptr<qint16[]> narrowValue;
    // Filled only when a block is sealed with narrow times; wide times do not need it.
    std::array<qint32, BucketsPerBlock> bucketBaseMs; // the bucket's first sample, after baseMs
    std::array<float, BucketsPerBlock> bucketMin;
    std::array<float, BucketsPerBlock> bucketMax;
    std::array<double, BucketsPerBlock> bucketSum;

    // In a narrow block whose second bucket starts 70000 ms after baseMs, a stored 250 reads back
    // as 70250.
    qint32 time(int i) const { return wideTime ? wideTime[i] : bucketBaseMs[i / BucketSize] + narrowTime[i]; }
    float value(int i) const { return wideValue ? wideValue[i] : float(narrowValue[i]); }
    qint64 lastMs() const { return baseMs + time(count - 1); }

    // The first index in [lo, hi) whose time is at or after `target`, else hi.
    int lowerBound(qint32 target, int lo, int hi) const
    {
        if (wideTime)
            return int(std::lower_bound(wideTime.get() + lo, wideTime.get() + hi, target) - wideTime.get());
        // Narrow times start again at each bucket, so the array as a whole is not sorted; the
        // search has to go through time().
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (time(mid) < target)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Full: the samples move to arrays of their own size, narrow where they
    // fit; the open block's arrays are handed back for the next one.
    void seal(std::unique_ptr<qint32[]> &timeBuffer, std::unique_ptr<float[]> &valueBuffer);
    std::size_t bytes() const;

    bool sameSamples(const Block &other) const
    {
        if (firstIndex != other.firstIndex || baseMs != other.baseMs || count != other.count)
            return false;
        for (int i = 0; i < count; ++i) {
            // Compares what reads back, so a wide and a narrow block can match. Values are
            // compared by their bits because == would take -0 and +0 as equal.
            if (time(i) != other.time(i) || std::bit_cast<quint32>(value(i)) != std::bit_cast<quint32>(other.value(i)))
                return false;
        }
        return true;
    }
};

void SeriesSamples::Block::seal(std::unique_ptr<qint32[]> &timeBuffer, std::unique_ptr<float[]> &valueBuffer)
{
    const auto n = std::size_t(count);
    bool timesFit = true;
    for (int first = 0; first < count && timesFit; first += BucketSize) {
        const int last = std::min(first + BucketSize, count) - 1;
        // Times ascend, so the last one less the first is the bucket's largest offset. A single
        // bucket above 65535 ms keeps the whole block wide.
        timesFit = wideTime[last] - wideTime[first] <= std::numeric_limits<quint16>::max();
    }
    // Moving the array out leaves wideTime null, which is what marks the times as narrow unless it
    // is set again below.
    timeBuffer = std::move(wideTime);
    if (timesFit) {
        narrowTime.reset(new quint16[n]);
        for (int i = 0; i < count; ++i) {
            if (i % BucketSize == 0)
                bucketBaseMs[i / BucketSize] = timeBuffer[i];
            narrowTime[i] = quint16(timeBuffer[i] - bucketBaseMs[i / BucketSize]);
        }
    } else {
        wideTime.reset(new qint32[n]);
        std::copy_n(timeBuffer.get(), n, wideTime.get());
    }
    // -0 is whole too, but would come back as +0.
    const bool valuesFit = std::all_of(wideValue.get(), wideValue.get() + count, [](float v) {
        // The range is -32767 to 32767. One value such as 12.5 keeps the whole block as floats,
        // while 87, 90 and -3 would all go narrow.
        return v == std::trunc(v) && std::abs(v) <= std::numeric_limits<qint16>::max() && !(v == 0 && std::signbit(v));
    });
    valueBuffer = std::move(wideValue);
    if (valuesFit) {
        narrowValue.reset(new qint16[n]);
        for (int i = 0; i < count; ++i)
            narrowValue[i] = qint16(valueBuffer[i]);
    } else {
        wideValue.reset(new float[n]);
        std::copy_n(valueBuffer.get(), n, wideValue.get());
    }
    // From here bytes() counts the trimmed arrays; an open block is counted at its full BlockSize.
    capacity = count;
}

std::size_t SeriesSamples::Block::bytes() const
{
    const auto n = std::size_t(capacity);
    return sizeof(Block) + n * (wideTime ? sizeof(qint32) : sizeof(quint16)) +
           n * (wideValue ? sizeof(float) : sizeof(qint16));
}

// An empty side must take no part, or its min and max would pass for real values.
void SeriesSamples::Summary::add(const Summary &other)
{
    if (other.count == 0)
        return;
    if (count == 0) {
        *this = other;
        return;
    }
    count += other.count;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    sum += other.sum;
}

void SeriesSamples::Summary::add(float value)
{
    add(Summary{1, value, value, double(value)});
}

SeriesSamples::SeriesSamples() = default;
SeriesSamples::~SeriesSamples() = default;
SeriesSamples::SeriesSamples(SeriesSamples &&) noexcept = default;
SeriesSamples &SeriesSamples::operator=(SeriesSamples &&) noexcept = default;

void SeriesSamples::startBlock(qint64 timeMs)
{
    // Sealing hands its full-sized arrays back through these two, so a long series goes on filling
    // the same pair instead of allocating one per block.
    std::unique_ptr<qint32[]> times;
    std::unique_ptr<float[]> values;
    if (m_last)
        m_last->seal(times, values);
    auto block = std::make_shared<Block>();
    block->firstIndex = m_size;
    block->baseMs = timeMs;
    block->wideTime = times ? std::move(times) : std::unique_ptr<qint32[]>(new qint32[BlockSize]);
    block->wideValue = values ? std::move(values) : std::unique_ptr<float[]>(new float[BlockSize]);
    // A plain pointer for writing, taken before the move below leaves `block` empty; the list owns
    // the block and holds it as const.
    m_last = block.get();
    m_blocks.push_back(std::move(block));
    // The block before the new one has just been sealed. Sharing waits until then because the open
    // block is still written through m_last.
    if (m_blocks.size() > 1)
        shareFromTwin(m_blocks.size() - 2);
}

void SeriesSamples::setTwin(const SeriesSamples *twin)
{
    m_twin = twin;
    // Stops short of the last block, which is still filling.
    for (std::size_t i = 0; i + 1 < m_blocks.size(); ++i)
        shareFromTwin(i);
}

int SeriesSamples::sharedBlocks() const
{
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const auto &b) { return b.use_count() > 1; }));
}

void SeriesSamples::shareFromTwin(std::size_t block)
{
    // Blocks are matched by position, so a twin that is shorter so far simply has nothing to share
    // at this one.
    if (!m_twin || block >= m_twin->m_blocks.size())
        return;
    const std::shared_ptr<const Block> &theirs = m_twin->m_blocks[block];
    if (theirs != m_blocks[block] && theirs->sameSamples(*m_blocks[block]))
        m_blocks[block] = theirs;
}

void SeriesSamples::append(qint64 timeMs, float value)
{
    // A block also ends early when its times would no longer fit 32 bits (24 days).
    if (m_blocks.empty() || m_blocks.back()->count == BlockSize ||
        timeMs - m_blocks.back()->baseMs > std::numeric_limits<qint32>::max())
        startBlock(timeMs);
    Block &block = *m_last;
    const int offset = block.count;
    const int bucket = offset / BucketSize;
    block.wideTime[offset] = qint32(timeMs - block.baseMs);
    block.wideValue[offset] = value;
    // The first sample of a bucket sets its three values outright; merging would mix in whatever
    // the arrays held before.
    if (offset % BucketSize == 0) {
        block.bucketMin[bucket] = value;
        block.bucketMax[bucket] = value;
        block.bucketSum[bucket] = value;
    } else {
        block.bucketMin[bucket] = std::min(block.bucketMin[bucket], value);
        block.bucketMax[bucket] = std::max(block.bucketMax[bucket], value);
        block.bucketSum[bucket] += value;
    }
    block.total.add(value);
    ++block.count;
    ++m_size;
    m_lastTimeMs = timeMs;
}

void SeriesSamples::clear()
{
    m_blocks.clear();
    // Must go together with the blocks: startBlock() would otherwise seal a block that no longer
    // exists. The twin stays set, so blocks filled afterwards can be shared again.
    m_last = nullptr;
    m_size = 0;
    m_lastTimeMs = 0;
}

std::size_t SeriesSamples::blockOf(qint64 index) const
{
    // Right at once while all earlier blocks are full. If a pause ended the first block after 100
    // samples, index 100 still guesses block 0, fails the check, and the search finds block 1. The
    // index must be that of a stored sample; m_size itself would give the number of blocks.
    const auto guess = std::size_t(index / BlockSize);
    if (guess < m_blocks.size()) {
        const Block &block = *m_blocks[guess];
        if (block.firstIndex <= index && index < block.firstIndex + block.count)
            return guess;
    }
    // Only blocks ended early by a long pause get here.
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(), [index](const auto &block) {
        return block->firstIndex + block->count <= index;
    });
    return std::size_t(it - m_blocks.begin());
}

SeriesSamples::Position SeriesSamples::locate(qint64 index) const
{
    const Block &block = *m_blocks[blockOf(index)];
    return {&block, int(index - block.firstIndex)};
}

qint64 SeriesSamples::timeAt(qint64 index) const
{
    const Position at = locate(index);
    return at.block->baseMs + at.block->time(at.offset);
}

float SeriesSamples::valueAt(qint64 index) const
{
    const Position at = locate(index);
    return at.block->value(at.offset);
}

qint64 SeriesSamples::lowerBound(qint64 timeMs) const
{
    // Finds the first block that ends at or after the time. Every earlier block ends before it, so
    // the answer is in this block, and if there is none it is the end.
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                         [timeMs](const auto &block) { return block->lastMs() < timeMs; });
    if (it == m_blocks.end())
        return m_size;
    const Block &block = **it;
    // Compared before subtracting: a cursor far off the data must not overflow.
    if (timeMs <= block.baseMs)
        return block.firstIndex;
    // The time lies between the block's base and its last sample here, so the difference fits 32
    // bits.
    return block.firstIndex + block.lowerBound(qint32(timeMs - block.baseMs), 0, block.count);
}

namespace {

// Plain loops over one array each, which the compiler turns into vector code.
template <typename T>
SeriesSamples::Summary rawSummary(const T *values, int count)
{
    if (count <= 0)
        return {};
    float lo = float(values[0]);
    float hi = float(values[0]);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const float v = float(values[i]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    return {count, lo, hi, sum};
}

SeriesSamples::Summary bucketSummary(const float *mins, const float *maxes, const double *sums, int buckets)
{
    if (buckets <= 0)
        return {};
    float lo = mins[0];
    float hi = maxes[0];
    double sum = 0;
    for (int i = 0; i < buckets; ++i) {
        lo = std::min(lo, mins[i]);
        hi = std::max(hi, maxes[i]);
        sum += sums[i];
    }
    // Counts every bucket as full, so callers may pass only whole buckets.
    return {qint64(buckets) * SeriesSamples::BucketSize, lo, hi, sum};
}

} // namespace

SeriesSamples::Summary SeriesSamples::summaryInBlock(const Block &block, int from, int to)
{
    if (from == 0 && to == block.count)
        return block.total;
    // Raw samples up to a bucket edge, whole buckets, raw samples after the last whole bucket.
    const int headEnd = std::min(to, (from + BucketSize - 1) / BucketSize * BucketSize);
    // With buckets of 64, the range 10 to 200 gives headEnd 64 and tailStart 192: raw 10 to 63,
    // buckets 1 and 2, raw 192 to 199. The range 70 to 90 gives 90 for both, so the head covers it
    // all and the other two parts are empty.
    const int tailStart = std::max(headEnd, to / BucketSize * BucketSize);
    const auto raw = [&block](int a, int b) {
        return block.wideValue ? rawSummary(block.wideValue.get() + a, b - a)
                               : rawSummary(block.narrowValue.get() + a, b - a);
    };
    Summary result = raw(from, headEnd);
    const int firstBucket = headEnd / BucketSize;
    result.add(bucketSummary(block.bucketMin.data() + firstBucket, block.bucketMax.data() + firstBucket,
                             block.bucketSum.data() + firstBucket, (tailStart - headEnd) / BucketSize));
    result.add(raw(tailStart, to));
    return result;
}

qint64 SeriesSamples::lowerBound(qint64 timeMs, qint64 from) const
{
    if (from <= 0)
        return lowerBound(timeMs);
    if (from >= m_size)
        return m_size;
    // The result is never below `from`, even if earlier samples are also late enough; the caller
    // passes a place it has already reached.
    const std::size_t start = blockOf(from);
    // Galloping over blocks too: the answer is most often in this block or the next.
    std::size_t first = start;
    std::size_t last = start;
    // Looks at blocks start, start + 1, start + 3, start + 7 and so on. When it stops, all blocks
    // before `first` end too early, and `last` is either a block that ends late enough or the end
    // of the list.
    for (std::size_t step = 1; last < m_blocks.size() && m_blocks[last]->lastMs() < timeMs; step *= 2) {
        first = last + 1;
        last = std::min(last + step, m_blocks.size());
    }
    const auto it =
        std::partition_point(m_blocks.begin() + qsizetype(first), m_blocks.begin() + qsizetype(last),
                             [timeMs](const auto &block) { return block->lastMs() < timeMs; });
    if (it == m_blocks.end())
        return m_size;
    const Block &block = **it;
    const qint64 target = timeMs - block.baseMs;
    // `from` limits the search only within its own block; a later block is searched from its
    // beginning.
    int lo = std::size_t(it - m_blocks.begin()) == start ? int(from - block.firstIndex) : 0;
    if (target <= 0)
        return block.firstIndex + lo;
    // Galloping from `from`: a pixel column usually ends a few samples further on.
    int hi = lo;
    // From offset 10 with the answer at 15, it looks at 10, 11, 13 and 17. Then lo is 14 and hi
    // 17, and the search below has three samples left.
    for (int step = 1; hi < block.count && block.time(hi) < target; step *= 2) {
        lo = hi + 1;
        hi += step;
    }
    // The last jump may have gone past the end of the block.
    hi = std::min(hi, block.count);
    return block.firstIndex + block.lowerBound(qint32(target), lo, hi);
}

SeriesSamples::Summary SeriesSamples::summary(qint64 from, qint64 to) const
{
    // Limits outside the series are cut to it, and an empty or reversed range gives an empty
    // summary.
    from = std::max<qint64>(from, 0);
    to = std::min(to, m_size);
    Summary result;
    if (from >= to)
        return result;
    // Only the first and last blocks can be covered in part; those between give their stored
    // totals.
    for (auto it = m_blocks.begin() + qsizetype(blockOf(from));
         it != m_blocks.end() && (*it)->firstIndex < to; ++it) {
        const Block &block = **it;
        const int a = int(std::max<qint64>(from - block.firstIndex, 0));
        const int b = int(std::min<qint64>(to - block.firstIndex, block.count));
        result.add(summaryInBlock(block, a, b));
    }
    return result;
}

qint64 SeriesSamples::memoryBytes() const
{
    qint64 blocks = 0;
    // A block shared with a twin is counted in full here too, so adding up both sides counts it
    // twice.
    for (const auto &block : m_blocks)
        blocks += qint64(block->bytes());
    return qint64(sizeof(*this)) + qint64(m_blocks.capacity() * sizeof(m_blocks[0])) + blocks;
}
