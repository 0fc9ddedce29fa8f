#pragma once

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

// The samples of one series in time order, kept in fixed blocks so an append
// never moves what is stored: 4 bytes of time (ms after the block's first
// sample) and 4 of value per sample, plus min, max and sum per 64 samples and
// per block, so a summary over any index range reads O(log n) numbers. A full
// block keeps its times in 2 bytes, and its values too when they are whole
// and fit 16 bits, wherever every 64 samples span at most 65.5 s.
//
// A full block never changes again. Given a twin that holds the same samples
// (a replay's own curves and the ones read ahead of it), a full block equal
// to the twin's at its place is dropped for the twin's: the day is held once.
class SeriesSamples
{
public:
    static constexpr int BlockSize = 4096;
    static constexpr int BucketSize = 64;

    // What a run of samples adds up to; count 0 leaves min and max meaningless.
    struct Summary
    {
        qint64 count = 0;
        float min = 0;
        float max = 0;
        double sum = 0;

        void add(const Summary &other);
        void add(float value);
    };

    SeriesSamples();
    ~SeriesSamples();
    SeriesSamples(SeriesSamples &&) noexcept;
    SeriesSamples &operator=(SeriesSamples &&) noexcept;

    // The caller keeps time order: timeMs not before lastTimeMs().
    void append(qint64 timeMs, float value);
    void clear();

    // Shares the full blocks equal to the twin's, now and as they fill; none
    // stops sharing new ones. The twin must not change while it is set, and
    // outlive that; what was shared stays valid after.
    void setTwin(const SeriesSamples *twin);
    // The blocks held with a twin, for checks of the sharing.
    int sharedBlocks() const;

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    qint64 timeAt(qint64 index) const;
    float valueAt(qint64 index) const;
    qint64 lastTimeMs() const { return m_lastTimeMs; }

    // The first index whose time is at or after timeMs; size() when none is.
    qint64 lowerBound(qint64 timeMs) const;
    // The same, searching on from an index known to be at or before the answer.
    qint64 lowerBound(qint64 timeMs, qint64 from) const;
    // The samples [from, to).
    Summary summary(qint64 from, qint64 to) const;

    qint64 memoryBytes() const;

private:
    struct Block;
    struct Position
    {
        const Block *block;
        int offset;
    };

    std::size_t blockOf(qint64 index) const;
    Position locate(qint64 index) const;
    void startBlock(qint64 timeMs);
    void shareFromTwin(std::size_t block);
    static Summary summaryInBlock(const Block &block, int from, int to);

    std::vector<std::shared_ptr<const Block>> m_blocks;
    Block *m_last = nullptr; // the block appends go to, never shared
    const SeriesSamples *m_twin = nullptr;
    qint64 m_size = 0;
    qint64 m_lastTimeMs = 0;
};
