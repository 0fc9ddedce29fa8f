#include "TextArena.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

qsizetype TextArena::append(QByteArrayView bytes)
{
    const qsizetype length = bytes.size();
    // An empty first entry still needs a block to point into.
    if (m_blocks.empty() || m_used + length > BlockSize) {
        // Left uninitialised: untouched pages of a fresh block cost no resident memory.
        m_blocks.emplace_back(new char[size_t(std::max(length, BlockSize))]);
        m_used = 0;
    }
    if (length > 0)
        std::memcpy(m_blocks.back().get() + m_used, bytes.data(), size_t(length));
    if (m_size % EntriesPerBlock == 0)
        m_entryBlocks.emplace_back(new Entry[EntriesPerBlock]);
    m_entryBlocks.back()[m_size % EntriesPerBlock] = {quint32(m_blocks.size() - 1), quint32(m_used),
                                                      quint32(length)};
    m_used += length;
    return m_size++;
}

QByteArrayView TextArena::at(qsizetype index) const
{
    if (index < 0 || index >= m_size)
        throw std::out_of_range("TextArena::at");
    const Entry &entry = m_entryBlocks[size_t(index / EntriesPerBlock)][index % EntriesPerBlock];
    return QByteArrayView(m_blocks[entry.block].get() + entry.offset, entry.length);
}
