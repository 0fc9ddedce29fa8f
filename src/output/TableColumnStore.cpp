#include "TableColumnStore.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <cstring>

namespace {

constexpr quint32 AllFields = (1u << TableColumnStore::FieldCount) - 1;

using Bytes = QVarLengthArray<char, 512>;

void appendVarint(Bytes &out, qint64 value)
{
    quint64 zigzag = (quint64(value) << 1) ^ quint64(value >> 63);
    while (zigzag >= 0x80) {
        out.append(char(zigzag | 0x80));
        zigzag >>= 7;
    }
    out.append(char(zigzag));
}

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
void appendField(Bytes &out, QByteArrayView text)
{
    text = text.first(qMin<qsizetype>(text.size(), 0xFFFF));
    if (text.size() < 0xFF) {
        out.append(char(text.size()));
    } else {
        out.append(char(0xFF));
        out.append(char(text.size() & 0xFF));
        out.append(char(text.size() >> 8));
    }
    out.append(text.data(), text.size());
}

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

} // namespace

void TableColumnStore::append(qint64 column, qint64 msCounter, quint32 msOfDay, const Fields &fields)
{
    const bool keyframe = column != m_lastColumn + 1 || ++m_sinceKeyframe >= KeyframeInterval;
    Bytes out;
    if (keyframe) {
        m_sinceKeyframe = 0;
        out.resize(13);
        out[0] = 1;
        qToLittleEndian<qint64>(msCounter, out.data() + 1);
        qToLittleEndian<quint32>(msOfDay, out.data() + 9);
        for (const QByteArrayView field : fields)
            appendField(out, field);
    } else {
        out.append(0);
        appendVarint(out, msCounter - m_lastMsCounter);
        appendVarint(out, qint64(msOfDay) - qint64(m_lastMsOfDay));
        quint32 changed = 0;
        for (int f = 0; f < FieldCount; ++f) {
            const QByteArrayView last(m_last.data() + m_lastOffset[f], m_lastOffset[f + 1] - m_lastOffset[f]);
            if (fields[f] != last)
                changed |= 1u << f;
        }
        out.append(char(changed & 0xFF));
        out.append(char((changed >> 8) & 0xFF));
        out.append(char(changed >> 16));
        for (int f = 0; f < FieldCount; ++f) {
            if (changed & (1u << f))
                appendField(out, fields[f]);
        }
    }

    const qsizetype entry = m_arena.append(QByteArrayView(out.data(), out.size()));
    if (qint64(m_entry.size()) < column)
        m_entry.resize(size_t(column), -1);
    m_entry[size_t(column - 1)] = qint32(entry);

    m_last.clear();
    for (int f = 0; f < FieldCount; ++f) {
        m_lastOffset[f] = qsizetype(m_last.size());
        m_last.insert(m_last.end(), fields[f].begin(), fields[f].end());
    }
    m_lastOffset[FieldCount] = qsizetype(m_last.size());
    m_lastColumn = column;
    m_lastMsCounter = msCounter;
    m_lastMsOfDay = msOfDay;
}

bool TableColumnStore::contains(qint64 column) const
{
    return column >= 1 && column <= qint64(m_entry.size()) && m_entry[size_t(column - 1)] >= 0;
}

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
        if (header.keyframe)
            return quint32(header.msOfDay + change);
        change += header.msOfDay;
    }
}

QByteArrayView TableColumnStore::field(qint64 column, int field) const
{
    for (;; --column) {
        const Header header = parse(entry(column));
        if (!(header.changed & (1u << field)))
            continue;
        const char *p = header.fields;
        for (int f = 0; f < field; ++f) {
            if (header.changed & (1u << f))
                readField(p);
        }
        return readField(p);
    }
}
