#pragma once

#include "records/TextArena.h"

#include <QByteArrayView>

#include <array>
#include <memory>
#include <vector>

// The value cells of the table's record columns for a whole flying day.
// Neighbouring columns differ in a few cells only, since records carry their
// values forward, so a column keeps the cells that changed since the column
// before it; every KeyframeInterval-th column keeps all of them, so reading a
// cell walks back a few columns at most.
class TableColumnStore
{
public:
    static constexpr int FieldCount = 23;
    static constexpr int KeyframeInterval = 32;
    using Fields = std::array<QByteArrayView, FieldCount>;

    // Columns are numbered from 1; fields are UTF-8.
    void append(qint64 column, qint64 msCounter, quint32 msOfDay, const Fields &fields);

    bool contains(qint64 column) const;
    qint64 msCounter(qint64 column) const;
    quint32 msOfDay(qint64 column) const;
    QByteArrayView field(qint64 column, int field) const;

private:
    struct Header
    {
        bool keyframe = false;
        qint64 msCounter = 0; // absolute in a keyframe, else the change
        qint64 msOfDay = 0;   // likewise
        quint32 changed = 0;  // one bit per field kept
        const char *fields = nullptr;
    };

    QByteArrayView entry(qint64 column) const { return m_arena.at(entryOf(column)); }
    qint32 entryOf(qint64 column) const
    {
        return m_entryBlocks[size_t((column - 1) / EntriesPerBlock)][(column - 1) % EntriesPerBlock];
    }
    void setEntry(qint64 column, qint32 entry);
    static Header parse(QByteArrayView bytes);

    static constexpr qint64 EntriesPerBlock = 8192;

    TextArena m_arena;
    // The arena entry of column c at c - 1, or -1, in fixed blocks so that a
    // day of columns never copies the index as it grows.
    std::vector<std::unique_ptr<qint32[]>> m_entryBlocks;
    qint64 m_entryCount = 0;
    std::vector<char> m_last; // the previous column's fields, back to back
    std::array<qsizetype, FieldCount + 1> m_lastOffset{};
    qint64 m_lastColumn = -1;
    qint64 m_lastMsCounter = 0;
    quint32 m_lastMsOfDay = 0;
    int m_sinceKeyframe = 0;
};
