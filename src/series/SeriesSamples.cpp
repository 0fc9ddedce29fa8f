#include "SeriesSamples.h"

#include <algorithm>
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
    auto block = std::make_unique<Block>();
    block->firstIndex = m_size;
    block->baseMs = timeMs;
    m_blocks.push_back(std::move(block));
}

void SeriesSamples::append(qint64 timeMs, float value)
{
    // A block also ends early when its times would no longer fit 32 bits (24 days).
    if (m_blocks.empty() || m_blocks.back()->count == BlockSize ||
        timeMs - m_blocks.back()->baseMs > std::numeric_limits<qint32>::max())
        startBlock(timeMs);
    Block &block = *m_blocks.back();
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
    const qint64 target = timeMs - block.baseMs;
    if (target <= 0)
        return block.firstIndex;
    const auto end = block.time.begin() + block.count;
    return block.firstIndex + (std::lower_bound(block.time.begin(), end, qint32(target)) - block.time.begin());
}

SeriesSamples::Summary SeriesSamples::summaryInBlock(const Block &block, int from, int to)
{
    if (from == 0 && to == block.count)
        return block.total;
    Summary result;
    while (from < to && from % BucketSize != 0)
        result.add(block.value[from++]);
    while (from + BucketSize <= to) {
        const int bucket = from / BucketSize;
        result.add(Summary{BucketSize, block.bucketMin[bucket], block.bucketMax[bucket], block.bucketSum[bucket]});
        from += BucketSize;
    }
    while (from < to)
        result.add(block.value[from++]);
    return result;
}

SeriesSamples::Summary SeriesSamples::summary(qint64 from, qint64 to) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, m_size);
    Summary result;
    if (from >= to)
        return result;
    for (auto it = m_blocks.begin() + qsizetype(blockOf(from)); it != m_blocks.end() && (*it)->firstIndex < to; ++it) {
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
