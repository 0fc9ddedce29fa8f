/*
 * Packs byte strings end to end into blocks and records one index word for each, from which at()
 * works out both ends of an entry.
 */
#include "TextArena.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

qsizetype TextArena::append(QByteArrayView bytes)
{
    // An entry is never split: one that does not fit opens a new block, and one longer than
    // BlockSize gets a block of its own length, after which the next append opens another.
    const qsizetype length = bytes.size();
    // An empty first entry still needs a block to point into.
    if (m_blocks.empty() || m_used + length > BlockSize) {
        // Left uninitialised: untouched pages of a fresh block cost no resident memory.
        m_blocks.emplace_back(new char[size_t(std::max(length, BlockSize))]);
        m_blockUsed.push_back(0);
        m_used = 0;
    }
    if (length > 0)
        std::memcpy(m_blocks.back().get() + m_used, bytes.data(), size_t(length));
    if (m_size % EntriesPerBlock == 0)
        m_entryBlocks.emplace_back(new quint64[EntriesPerBlock]);
    // Block 2 with offset 100 is stored as 0x0000000200000064.
    m_entryBlocks.back()[m_size % EntriesPerBlock] = quint64(m_blocks.size() - 1) << 32 | quint32(m_used);
    m_used += length;
    m_blockUsed.back() = quint32(m_used);
    return m_size++;
}

QByteArrayView TextArena::at(qsizetype index) const
{
    if (index < 0 || index >= m_size)
        throw std::out_of_range("TextArena::at");
    const quint64 start = startOf(index);
    const quint64 block = start >> 32;
    // Used when the entry is the last one in its block.
    quint32 end = m_blockUsed[size_t(block)];
    if (index + 1 < m_size && startOf(index + 1) >> 32 == block)
        end = quint32(startOf(index + 1));
    return QByteArrayView(m_blocks[size_t(block)].get() + quint32(start), end - quint32(start));
}
