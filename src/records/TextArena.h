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

    struct Entry
    {
        quint32 block;
        quint32 offset;
        quint32 length;
    };

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::unique_ptr<Entry[]>> m_entryBlocks;
    qsizetype m_size = 0;
    qsizetype m_used = BlockSize;
};
