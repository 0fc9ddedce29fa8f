#pragma once

#include <QByteArrayView>

#include <memory>
#include <vector>

// Append-only store of small byte strings for a whole flying day. Entries live
// in fixed blocks, and so does the index of entries, so appending never moves
// or copies what is already stored and resident memory grows with the bytes
// stored, not with a doubling buffer.
class TextArena
{
public:
    qsizetype append(QByteArrayView bytes);
    QByteArrayView at(qsizetype index) const;
    qsizetype size() const { return m_size; }

private:
    static constexpr qsizetype BlockSize = 256 * 1024;
    static constexpr qsizetype EntriesPerBlock = 8192;

    // Entries follow one another in a block, so an entry keeps only where it
    // starts (its block above, its offset below) and ends where the next one
    // starts in the same block, else at its block's end: 8 bytes an entry.
    quint64 startOf(qsizetype index) const
    {
        return m_entryBlocks[size_t(index / EntriesPerBlock)][index % EntriesPerBlock];
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<quint32> m_blockUsed;
    std::vector<std::unique_ptr<quint64[]>> m_entryBlocks;
    qsizetype m_size = 0;
    qsizetype m_used = BlockSize;
};
