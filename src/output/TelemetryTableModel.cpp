#include "TelemetryTableModel.h"

#include "records/TTelemetryRecord.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <climits>

namespace {

constexpr int FirstValueRow = 3;
constexpr int LastValueRow = 25;
constexpr qsizetype HeaderBytes = 12; // msCounter (8) + milliseconds of the day (4)

// Rows 3 to 25 in order; rows 23 to 25 take slots 22, 21, 23.
QString valueText(const TTelemetryRecord &r, int row)
{
    switch (row) {
    case 3: return r.slot(41);
    case 4: return r.slot(42);
    case 5: return r.slot(43);
    case 6: return r.slot(44);
    case 7: return r.slot(40);
    case 8: return r.slot(16);
    case 9: return r.GpsSpeedText();
    case 10: return r.slot(3);
    case 11: return r.slot(4);
    case 12: return r.CourseText();
    case 13: return r.LatitudeText();
    case 14: return r.LongitudeText();
    case 15: return r.slot(34);
    case 16: return r.slot(35);
    case 17: return r.GpsAltitudeText();
    case 18: return r.slot(2);
    case 19: return r.slot(5);
    case 20: return r.slot(36);
    case 21: return r.slot(37);
    case 22: return r.slot(38);
    case 23: return r.slot(22);
    case 24: return r.slot(21);
    case 25: return r.slot(23);
    default: return {};
    }
}

// Field lengths are one byte, or 0xFF followed by two bytes for longer texts.
void appendField(QByteArray &bytes, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() < 0xFF) {
        bytes.append(char(utf8.size()));
    } else {
        const quint16 length = quint16(qMin<qsizetype>(utf8.size(), 0xFFFF));
        bytes.append(char(0xFF));
        bytes.append(char(length & 0xFF));
        bytes.append(char(length >> 8));
    }
    bytes.append(utf8.left(0xFFFF));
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

    QByteArray bytes;
    bytes.reserve(160);
    bytes.resize(HeaderBytes);
    qToLittleEndian<qint64>(msCounter, bytes.data());
    qToLittleEndian<quint32>(quint32(now.msecsSinceStartOfDay()), bytes.data() + 8);
    for (int row = FirstValueRow; row <= LastValueRow; ++row)
        appendField(bytes, valueText(record, row));

    const qsizetype entry = m_columns.append(bytes);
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
    case 0: return formatTime(qFromLittleEndian<quint32>(bytes.data() + 8));
    case 1: return QString::number(qFromLittleEndian<qint64>(bytes.data()));
    case 2: return QString::number(column);
    case 26: return {};
    default: break;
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
