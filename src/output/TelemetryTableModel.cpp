#include "TelemetryTableModel.h"

#include "records/TTelemetryRecord.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <QtEndian>

#include <array>
#include <climits>
#include <cstring>

namespace {

constexpr int FirstValueRow = 3;
constexpr int LastValueRow = 25;
constexpr qsizetype HeaderBytes = 12; // msCounter (8) + milliseconds of the day (4)

// The record slots of rows 3 to 25 in order, a two-part text as whole and
// fraction; rows 23 to 25 take slots 22, 21, 23.
struct RowSource
{
    int whole;
    int fraction; // -1 for a single slot
};
constexpr std::array<RowSource, LastValueRow - FirstValueRow + 1> RowSources{{
    {41, -1}, {42, -1}, {43, -1}, {44, -1}, {40, -1}, {16, -1}, {17, 25}, {3, -1},
    {4, -1},  {20, 28}, {19, 27}, {18, 26}, {34, -1}, {35, -1}, {1, 9},   {2, -1},
    {5, -1},  {36, -1}, {37, -1}, {38, -1}, {22, -1}, {21, -1}, {23, -1},
}};

using ColumnBytes = QVarLengthArray<char, 1024>;

// Field lengths are one byte, or 0xFF followed by two bytes for longer texts.
void appendField(ColumnBytes &bytes, QByteArrayView utf8)
{
    utf8 = utf8.first(qMin<qsizetype>(utf8.size(), 0xFFFF));
    if (utf8.size() < 0xFF) {
        bytes.append(char(utf8.size()));
    } else {
        bytes.append(char(0xFF));
        bytes.append(char(utf8.size() & 0xFF));
        bytes.append(char(utf8.size() >> 8));
    }
    bytes.append(utf8.data(), utf8.size());
}

// The usual record, all inline ASCII, which is already UTF-8: written with
// one-byte lengths straight from the slot bytes. Each text is copied at the
// full inline capacity, which stays inside the room kept for a full row.
constexpr qsizetype MaxAsciiColumn =
    HeaderBytes + qsizetype(RowSources.size()) * (1 + 2 * TTelemetryRecord::InlineCapacity);

char *appendAsciiRows(char *out, const TTelemetryRecord &r)
{
    for (const RowSource source : RowSources) {
        char *length = out++;
        const QAnyStringView whole = r.slotView(source.whole);
        std::memcpy(out, whole.data(), TTelemetryRecord::InlineCapacity);
        out += whole.size();
        if (source.fraction >= 0) {
            const QAnyStringView fraction = r.slotView(source.fraction);
            std::memcpy(out, fraction.data(), TTelemetryRecord::InlineCapacity);
            out += fraction.size();
        }
        *length = char(out - length - 1);
    }
    return out;
}

void appendRows(ColumnBytes &bytes, const TTelemetryRecord &r)
{
    for (const RowSource source : RowSources) {
        QString text = r.slot(source.whole);
        if (source.fraction >= 0)
            text += r.slot(source.fraction);
        appendField(bytes, text.toUtf8());
    }
}

QString formatTime(quint32 msOfDay)
{
    return QTime::fromMSecsSinceStartOfDay(int(msOfDay)).toString(QStringLiteral("hh:mm:ss:zzz"));
}

} // namespace

TelemetryTableModel::TelemetryTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int row = 0; row < CaptionCount; ++row)
        m_captions.append(QString());
}

void TelemetryTableModel::setCaption(int row, const QString &text)
{
    m_captions[row] = text;
    if (row < RowCount) {
        emit dataChanged(index(row, 0), index(row, 0));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void TelemetryTableModel::FillTableColumn(qint64 column, const TTelemetryRecord &record, qint64 msCounter,
                                          QTime now)
{
    if (column < 1)
        return;

    ColumnBytes bytes(MaxAsciiColumn);
    qToLittleEndian<qint64>(msCounter, bytes.data());
    qToLittleEndian<quint32>(quint32(now.msecsSinceStartOfDay()), bytes.data() + 8);
    if (record.isAscii()) {
        bytes.resize(appendAsciiRows(bytes.data() + HeaderBytes, record) - bytes.data());
    } else {
        bytes.resize(HeaderBytes);
        appendRows(bytes, record);
    }

    const qsizetype entry = m_columns.append(QByteArrayView(bytes.data(), bytes.size()));
    if (qint64(m_columnEntry.size()) < column)
        m_columnEntry.resize(size_t(column), -1);
    m_columnEntry[size_t(column - 1)] = qint32(entry);

    if (column + 1 > m_storedColumns)
        m_storedColumns = column + 1;
    if (column < m_publishedColumns) {
        emit dataChanged(index(0, int(column)), index(RowCount - 1, int(column)));
        emit headerDataChanged(Qt::Horizontal, int(column), int(column));
    } else if (!m_deferred) {
        publishColumns();
    }
}

QString TelemetryTableModel::cellText(qint64 column, int row) const
{
    if (column == 0)
        return row >= 0 && row < CaptionCount ? m_captions[row] : QString();
    if (column < 1 || column > qint64(m_columnEntry.size()) || row < 0 || row >= RowCount)
        return {};
    const qint32 entry = m_columnEntry[size_t(column - 1)];
    if (entry < 0)
        return {};

    const QByteArrayView bytes = m_columns.at(entry);
    switch (row) {
    case 0:
        return formatTime(qFromLittleEndian<quint32>(bytes.data() + 8));
    case 1:
        return QString::number(qFromLittleEndian<qint64>(bytes.data()));
    case 2:
        return QString::number(column);
    case 26:
        return {};
    default:
        break;
    }
    qsizetype pos = HeaderBytes;
    for (int r = FirstValueRow;; ++r) {
        qsizetype length = quint8(bytes[pos++]);
        if (length == 0xFF) {
            length = quint8(bytes[pos]) | (quint8(bytes[pos + 1]) << 8);
            pos += 2;
        }
        if (r == row)
            return QString::fromUtf8(bytes.sliced(pos, length));
        pos += length;
    }
}

void TelemetryTableModel::setDeferredPublishing(bool deferred)
{
    m_deferred = deferred;
    if (!deferred)
        publishColumns();
}

void TelemetryTableModel::publishColumns()
{
    if (m_storedColumns > m_publishedColumns) {
        const int last = int(qMin<qint64>(m_storedColumns, INT_MAX)) - 1;
        beginInsertColumns({}, m_publishedColumns, last);
        m_publishedColumns = last + 1;
        endInsertColumns();
    }
}

int TelemetryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int TelemetryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_publishedColumns;
}

QVariant TelemetryTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return cellText(index.column(), index.row());
}

QVariant TelemetryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_publishedColumns ? cellText(section, 0) : QVariant();
    return section < RowCount ? cellText(0, section) : QVariant();
}

Qt::ItemFlags TelemetryTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
