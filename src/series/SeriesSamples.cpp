#include "SeriesSamples.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr int BucketsPerBlock = SeriesSamples::BlockSize / SeriesSamples::BucketSize;
}

struct SeriesSamples::Block
{
    qint64 firstIndex = 0;
    qint64 baseMs = 0;
    int count = 0;
    Summary total;
    std::array<qint32, BlockSize> time;
    std::array<float, BlockSize> value;
    std::array<float, BucketsPerBlock> bucketMin;
    std::array<float, BucketsPerBlock> bucketMax;
    std::array<double, BucketsPerBlock> bucketSum;

    qint64 lastMs() const { return baseMs + time[count - 1]; }

    // The sums and extremes follow from the samples.
    bool sameSamples(const Block &other) const
    {
        return firstIndex == other.firstIndex && baseMs == other.baseMs && count == other.count &&
               std::memcmp(time.data(), other.time.data(), sizeof(time[0]) * std::size_t(count)) == 0 &&
               std::memcmp(value.data(), other.value.data(), sizeof(value[0]) * std::size_t(count)) == 0;
    }
};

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
    auto block = std::make_shared<Block>();
    block->firstIndex = m_size;
    block->baseMs = timeMs;
    m_last = block.get();
    m_blocks.push_back(std::move(block));
    if (m_blocks.size() > 1)
        shareFromTwin(m_blocks.size() - 2);
}

void SeriesSamples::setTwin(const SeriesSamples *twin)
{
    m_twin = twin;
    for (std::size_t i = 0; i + 1 < m_blocks.size(); ++i)
        shareFromTwin(i);
}

int SeriesSamples::sharedBlocks() const
{
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const auto &b) { return b.use_count() > 1; }));
}

void SeriesSamples::shareFromTwin(std::size_t block)
{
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
    block.time[offset] = qint32(timeMs - block.baseMs);
    block.value[offset] = value;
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
    m_last = nullptr;
    m_size = 0;
    m_lastTimeMs = 0;
}

std::size_t SeriesSamples::blockOf(qint64 index) const
{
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
    return at.block->baseMs + at.block->time[at.offset];
}

float SeriesSamples::valueAt(qint64 index) const
{
    const Position at = locate(index);
    return at.block->value[at.offset];
}

qint64 SeriesSamples::lowerBound(qint64 timeMs) const
{
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                         [timeMs](const auto &block) { return block->lastMs() < timeMs; });
    if (it == m_blocks.end())
        return m_size;
    const Block &block = **it;
    // Compared before subtracting: a cursor far off the data must not overflow.
    if (timeMs <= block.baseMs)
        return block.firstIndex;
    const qint64 target = timeMs - block.baseMs;
    const auto end = block.time.begin() + block.count;
    return block.firstIndex +
           (std::lower_bound(block.time.begin(), end, qint32(target)) - block.time.begin());
}

namespace {

// Plain loops over one array each, which the compiler turns into vector code.
SeriesSamples::Summary rawSummary(const float *values, int count)
{
    if (count <= 0)
        return {};
    float lo = values[0];
    float hi = values[0];
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
        sum += values[i];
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
    return {qint64(buckets) * SeriesSamples::BucketSize, lo, hi, sum};
}

} // namespace

SeriesSamples::Summary SeriesSamples::summaryInBlock(const Block &block, int from, int to)
{
    if (from == 0 && to == block.count)
        return block.total;
    // Raw samples up to a bucket edge, whole buckets, raw samples after the last whole bucket.
    const int headEnd = std::min(to, (from + BucketSize - 1) / BucketSize * BucketSize);
    const int tailStart = std::max(headEnd, to / BucketSize * BucketSize);
    Summary result = rawSummary(block.value.data() + from, headEnd - from);
    const int firstBucket = headEnd / BucketSize;
    result.add(bucketSummary(block.bucketMin.data() + firstBucket, block.bucketMax.data() + firstBucket,
                             block.bucketSum.data() + firstBucket, (tailStart - headEnd) / BucketSize));
    result.add(rawSummary(block.value.data() + tailStart, to - tailStart));
    return result;
}

qint64 SeriesSamples::lowerBound(qint64 timeMs, qint64 from) const
{
    if (from <= 0)
        return lowerBound(timeMs);
    if (from >= m_size)
        return m_size;
    const std::size_t start = blockOf(from);
    // Galloping over blocks too: the answer is most often in this block or the next.
    std::size_t first = start;
    std::size_t last = start;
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
    int lo = std::size_t(it - m_blocks.begin()) == start ? int(from - block.firstIndex) : 0;
    if (target <= 0)
        return block.firstIndex + lo;
    // Galloping from `from`: a pixel column usually ends a few samples further on.
    int hi = lo;
    for (int step = 1; hi < block.count && block.time[hi] < target; step *= 2) {
        lo = hi + 1;
        hi += step;
    }
    hi = std::min(hi, block.count);
    const auto begin = block.time.begin();
    return block.firstIndex + (std::lower_bound(begin + lo, begin + hi, qint32(target)) - begin);
}

SeriesSamples::Summary SeriesSamples::summary(qint64 from, qint64 to) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, m_size);
    Summary result;
    if (from >= to)
        return result;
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
    return qint64(sizeof(*this)) + qint64(m_blocks.capacity() * sizeof(m_blocks[0])) +
           qint64(m_blocks.size() * sizeof(Block));
}
