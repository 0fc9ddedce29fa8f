/*
 * Stores a column as one arena entry: a flag byte, two times and the fields, either complete (a
 * keyframe) or as differences from the column before. append() encodes against a copy of the last
 * column's fields and times. The readers parse an entry and step back column by column until they
 * reach a keyframe or, for a field, the nearest entry that holds it. They do not check that a
 * column exists, so contains() has to be true for it first.
 */
#include "TableColumnStore.h"

#include <QVarLengthArray>
#include <QtAlgorithms>
#include <QtEndian>

#include <cstring>

namespace {

// With 23 fields this is 0x7FFFFF, which fits the three mask bytes of a difference entry.
constexpr quint32 AllFields = (1u << TableColumnStore::FieldCount) - 1;

using Bytes = QVarLengthArray<char, 512>;

// Takes seven bits a byte, lowest first, up to a byte below 0x80, and leaves p after it: 0xC8 0x01
// gives 72 + 128 = 200, which unfolds to 100.
qint64 readVarint(const char *&p)
{
    quint64 zigzag = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = quint8(*p++);
        zigzag |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    return qint64(zigzag >> 1) ^ -qint64(zigzag & 1);
}

// Field lengths are one byte, or 0xFF followed by two bytes for longer texts.
QByteArrayView readField(const char *&p)
{
    qsizetype length = quint8(*p++);
    if (length == 0xFF) {
        length = quint8(p[0]) | (quint8(p[1]) << 8);
        p += 2;
    }
    const QByteArrayView text(p, length);
    p += length;
    return text;
}

char *putField(char *out, QByteArrayView text)
{
    // Bytes past 65,535 are cut, as two length bytes cannot state more. A size of exactly 255
    // takes the long form, since 0xFF is the marker.
    const qsizetype size = qMin<qsizetype>(text.size(), 0xFFFF);
    if (size < 0xFF) {
        *out++ = char(size);
    } else {
        *out++ = char(0xFF);
        *out++ = char(size & 0xFF);
        *out++ = char(size >> 8);
    }
    if (size > 0)
        std::memcpy(out, text.data(), size_t(size));
    return out + size;
}

char *putVarint(char *out, qint64 value)
{
    // Folds the sign into the lowest bit so that small changes either way stay short: -3 becomes 5
    // and 3 becomes 6.
    quint64 zigzag = (quint64(value) << 1) ^ quint64(value >> 63);
    while (zigzag >= 0x80) {
        *out++ = char(zigzag | 0x80);
        zigzag >>= 7;
    }
    *out++ = char(zigzag);
    return out;
}

template <typename Word> bool sameWord(const char *a, const char *b)
{
    // Copied rather than cast, since a field may start at an unaligned address.
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

// Cells are a few bytes: compared here, as two words that may overlap,
// rather than through a library call.
bool sameBytes(const char *a, const char *b, qsizetype size)
{
    if (size > 16)
        return std::memcmp(a, b, size_t(size)) == 0;
    // For 11 bytes the two words cover bytes 0 to 7 and 3 to 10.
    if (size >= 8)
        return sameWord<quint64>(a, b) && sameWord<quint64>(a + size - 8, b + size - 8);
    if (size >= 4)
        return sameWord<quint32>(a, b) && sameWord<quint32>(a + size - 4, b + size - 4);
    for (qsizetype i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

void TableColumnStore::append(qint64 column, qint64 msCounter, quint32 msOfDay, const Fields &fields)
{
    // The first column and one after a gap become keyframes, so walking back does not run into a
    // column without an entry. In an unbroken run from column 1 the keyframes are 1, 33, 65 and so
    // on.
    const bool keyframe = column != m_lastColumn + 1 || ++m_sinceKeyframe >= KeyframeInterval;

    // One pass over the fields: their sizes, whether they lie back to back,
    // and which differ from the column before.
    qsizetype fieldBytes = 0;
    bool contiguous = true;
    const char *next = fields[0].data();
    quint32 changed = 0;
    for (int f = 0; f < FieldCount; ++f) {
        const qsizetype size = fields[f].size();
        const char *data = fields[f].data();
        contiguous = contiguous && data == next;
        next = data + size;
        fieldBytes += size;
        const qsizetype lastSize = m_lastOffset[f + 1] - m_lastOffset[f];
        if (size != lastSize || !sameBytes(data, m_last.data() + m_lastOffset[f], size))
            changed |= 1u << f;
    }

    // The longest encoding: header, then every field with a three-byte length.
    Bytes out;
    // The sum covers both header forms at once, 13 bytes for a keyframe and 24 for differences, so
    // the writes through p need no bounds checks.
    out.resize(13 + 2 * 10 + 3 + FieldCount * 3 + fieldBytes);
    char *p = out.data();
    if (keyframe) {
        m_sinceKeyframe = 0;
        *p++ = 1;
        qToLittleEndian<qint64>(msCounter, p);
        qToLittleEndian<quint32>(msOfDay, p + 8);
        p += 12;
        for (const QByteArrayView field : fields)
            p = putField(p, field);
    } else {
        *p++ = 0;
        p = putVarint(p, msCounter - m_lastMsCounter);
        // Subtracted as signed numbers because the value can fall: 500 to 20 gives -480.
        p = putVarint(p, qint64(msOfDay) - qint64(m_lastMsOfDay));
        *p++ = char(changed & 0xFF);
        *p++ = char((changed >> 8) & 0xFF);
        *p++ = char(changed >> 16);
        // Each round clears the lowest set bit, so fields go out in ascending order, which field()
        // counts on when it skips.
        for (quint32 bits = changed; bits != 0; bits &= bits - 1)
            p = putField(p, fields[qCountTrailingZeroBits(bits)]);
    }

    setEntry(column, qint32(m_arena.append(QByteArrayView(out.data(), p - out.data()))));

    // The column now becomes the reference for the next one. All its fields are kept, changed or
    // not, and only after the comparison has finished with the old bytes.
    m_last.resize(size_t(fieldBytes));
    qsizetype offset = 0;
    for (int f = 0; f < FieldCount; ++f) {
        m_lastOffset[f] = offset;
        offset += fields[f].size();
    }
    m_lastOffset[FieldCount] = fieldBytes;
    // Fields back to back, as the table model gives them, take one copy.
    if (contiguous) {
        if (fieldBytes > 0)
            std::memcpy(m_last.data(), fields[0].data(), size_t(fieldBytes));
    } else {
        for (int f = 0; f < FieldCount; ++f) {
            if (!fields[f].isEmpty())
                std::memcpy(m_last.data() + m_lastOffset[f], fields[f].data(), size_t(fields[f].size()));
        }
    }
    m_lastColumn = column;
    m_lastMsCounter = msCounter;
    m_lastMsOfDay = msOfDay;
}

void TableColumnStore::setEntry(qint64 column, qint32 entry)
{
    // Columns skipped on the way hold no entry.
    while (m_entryCount < column) {
        if (m_entryCount % EntriesPerBlock == 0)
            m_entryBlocks.emplace_back(new qint32[EntriesPerBlock]);
        // The requested column gets -1 here too, until its entry is set below.
        m_entryBlocks.back()[m_entryCount % EntriesPerBlock] = -1;
        ++m_entryCount;
    }
    m_entryBlocks[size_t((column - 1) / EntriesPerBlock)][(column - 1) % EntriesPerBlock] = entry;
}

bool TableColumnStore::contains(qint64 column) const
{
    // The range is checked first because entryOf() indexes the blocks unchecked.
    return column >= 1 && column <= m_entryCount && entryOf(column) >= 0;
}

// The header's field pointer leads into the given bytes, so they must outlive it. A keyframe
// reports all fields as changed, which lets field() treat both forms alike.
TableColumnStore::Header TableColumnStore::parse(QByteArrayView bytes)
{
    Header header;
    const char *p = bytes.data();
    header.keyframe = *p++ != 0;
    if (header.keyframe) {
        header.msCounter = qFromLittleEndian<qint64>(p);
        header.msOfDay = qFromLittleEndian<quint32>(p + 8);
        header.changed = AllFields;
        header.fields = p + 12;
        return header;
    }
    header.msCounter = readVarint(p);
    header.msOfDay = readVarint(p);
    header.changed = quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16);
    header.fields = p + 3;
    return header;
}

// Adds up the changes on the way back to the keyframe: with 1000 stored there, then +20 and +25,
// the third column gives 1045.
qint64 TableColumnStore::msCounter(qint64 column) const
{
    qint64 change = 0;
    for (;; --column) {
        const Header header = parse(entry(column));
        if (header.keyframe)
            return header.msCounter + change;
        change += header.msCounter;
    }
}

quint32 TableColumnStore::msOfDay(qint64 column) const
{
    qint64 change = 0;
    for (;; --column) {
        const Header header = parse(entry(column));
        // The sum stays signed and 64 bits wide until here, as single changes may be negative.
        if (header.keyframe)
            return quint32(header.msOfDay + change);
        change += header.msOfDay;
    }
}

// An unchanged field is read from the nearest earlier column that kept it; a keyframe has all bits
// set and ends the walk. The result is a view of the stored bytes, not a copy.
QByteArrayView TableColumnStore::field(qint64 column, int field) const
{
    for (;; --column) {
        const Header header = parse(entry(column));
        if (!(header.changed & (1u << field)))
            continue;
        const char *p = header.fields;
        // Field lengths vary, so the kept fields before this one are read through to find its
        // start.
        for (int f = 0; f < field; ++f) {
            if (header.changed & (1u << f))
                readField(p);
        }
        return readField(p);
    }
}
