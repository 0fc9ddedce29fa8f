/*
 * Serves telemetry texts to Qt views and other callers from a compact store with one column per
 * record. Filling a column turns the record's slots into UTF-8 fields and stores them with the
 * time and counter; cells, headers and direct callers all read back through one lookup. Columns
 * stored and columns announced to the views are counted separately, and publishing lets the second
 * count catch up with the first.
 */
#include "TelemetryTableModel.h"

#include "records/RecordSlots.h"
#include "records/TTelemetryRecord.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <array>
#include <climits>
#include <cstring>

namespace {

// The assert matters because the fill loops index this table and the store's fields with the same
// counter.
constexpr auto RowSources = RecordSlots::tableRows();
static_assert(RowSources.size() == TableColumnStore::FieldCount);

// The bytes of one field: a slot's text, or a two-part text, as UTF-8. Inline
// slot texts are ASCII already; others take a conversion.
void appendSlot(QVarLengthArray<char, 1024> &out, const TTelemetryRecord &r, int slot)
{
    if (r.isAscii(slot)) {
        const QAnyStringView text = r.slotView(slot);
        out.append(static_cast<const char *>(text.data()), text.size());
    } else {
        const QByteArray utf8 = r.slot(slot).toUtf8();
        out.append(utf8.constData(), utf8.size());
    }
}

// An inline slot's text at `out`, copied at the whole inline capacity, which
// the caller has room for; returns the end of the text.
char *putInline(char *out, const TTelemetryRecord &r, int slot)
{
    const QLatin1StringView text = r.inlineText(slot);
    // Bytes copied past the text's end are harmless: the next piece overwrites them, or no field
    // view covers them.
    std::memcpy(out, text.data(), TTelemetryRecord::InlineCapacity);
    return out + text.size();
}

QString formatTime(quint32 msOfDay)
{
    // For example, 3723004 gives "01:02:03:004".
    return QTime::fromMSecsSinceStartOfDay(int(msOfDay)).toString(QStringLiteral("hh:mm:ss:zzz"));
}

} // namespace

QString TelemetryTableModel::defaultCaption(int row)
{
    static constexpr auto Rows = RecordSlots::tableRows();
    // Rows backed by a record slot take their caption from the slot table; only the remaining rows
    // reach the switch.
    const int valueRow = row - RecordSlots::FirstTableRow;
    if (valueRow >= 0 && valueRow < int(Rows.size()))
        return QString::fromUtf8(Rows[valueRow].caption);
    switch (row) {
    case 0:
        return QStringLiteral("Параметр");
    case 1:
        return QStringLiteral("мс");
    case 2:
        return QStringLiteral("Номер пакета");
    case 26:
        return QStringLiteral("GPS Час");
    case 27:
        return QStringLiteral("GPS Сек");
    default:
        return {};
    }
}

TelemetryTableModel::TelemetryTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Creates every entry up front, since setCaption assigns by index. Captions stay empty until
    // it is called.
    for (int row = 0; row < CaptionCount; ++row)
        m_captions.append(QString());
}

void TelemetryTableModel::setCaption(int row, const QString &text)
{
    m_captions[row] = text;
    // The caption shows both as a cell of column 0 and as a vertical header, so both are
    // refreshed. Row 27 lies outside the grid and must not be signalled.
    if (row < RowCount) {
        emit dataChanged(index(row, 0), index(row, 0));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void TelemetryTableModel::FillTableColumn(qint64 column, const TTelemetryRecord &record, qint64 msCounter,
                                          QTime now)
{
    // Column 0 belongs to the captions, so records start at column 1.
    if (column < 1)
        return;

    // These are views into `ascii` or `bytes`, so both buffers must stay alive and unmoved until
    // the append below.
    TableColumnStore::Fields fields;
    // An all-inline record, the usual one, is written straight into a fixed
    // buffer: every field fits, with room for whole-capacity copies.
    char ascii[TableColumnStore::FieldCount * 2 * TTelemetryRecord::InlineCapacity +
               TTelemetryRecord::InlineCapacity];
    QVarLengthArray<char, 1024> bytes;
    if (record.isAscii()) {
        char *out = ascii;
        for (int f = 0; f < TableColumnStore::FieldCount; ++f) {
            char *const start = out;
            // Each piece starts where the previous text ended. Parts "12" and "34" advance `out`
            // by 2 twice, and the field becomes the 4 bytes "1234".
            out = putInline(out, record, RowSources[f].slot);
            if (RowSources[f].fraction >= 0)
                out = putInline(out, record, RowSources[f].fraction);
            fields[f] = QByteArrayView(start, out - start);
        }
    } else {
        // Offsets are kept instead of pointers because `bytes` may reallocate while growing. Field
        // lengths 3, 0 and 2 give offsets 0, 3, 3, 5; the extra last entry closes the final field.
        std::array<qsizetype, TableColumnStore::FieldCount + 1> offset{};
        for (int f = 0; f < TableColumnStore::FieldCount; ++f) {
            offset[f] = bytes.size();
            appendSlot(bytes, record, RowSources[f].slot);
            if (RowSources[f].fraction >= 0)
                appendSlot(bytes, record, RowSources[f].fraction);
        }
        offset[TableColumnStore::FieldCount] = bytes.size();
        for (int f = 0; f < TableColumnStore::FieldCount; ++f)
            fields[f] = QByteArrayView(bytes.data() + offset[f], offset[f + 1] - offset[f]);
    }
    m_store.append(column, msCounter, quint32(now.msecsSinceStartOfDay()), fields);

    // The count is one past the highest column written: column 5 makes it 6, and a later write to
    // column 4 leaves it there.
    if (column + 1 > m_storedColumns)
        m_storedColumns = column + 1;
    // Views already know this column and need only a refresh. The first record's column 1 falls
    // here, as the published count starts at 2.
    if (column < m_publishedColumns) {
        emit dataChanged(index(0, int(column)), index(RowCount - 1, int(column)));
        emit headerDataChanged(Qt::Horizontal, int(column), int(column));
    } else if (!m_deferred) {
        publishColumns();
    }
}

QString TelemetryTableModel::cellText(qint64 column, int row) const
{
    // Accepts row 27 as well, whose caption exists although the grid ends at row 26.
    if (column == 0)
        return row >= 0 && row < CaptionCount ? m_captions[row] : QString();
    // Columns that were skipped or not yet filled read as empty.
    if (!m_store.contains(column) || row < 0 || row >= RowCount)
        return {};
    switch (row) {
    case 0:
        return formatTime(m_store.msOfDay(column));
    case 1:
        return QString::number(m_store.msCounter(column));
    case 2:
        return QString::number(column);
    // This row has a caption but no value in any record column.
    case 26:
        return {};
    default:
        return QString::fromUtf8(m_store.field(column, row - RecordSlots::FirstTableRow));
    }
}

void TelemetryTableModel::setDeferredPublishing(bool deferred)
{
    m_deferred = deferred;
    // Leaving deferred mode announces the whole backlog in one insertion.
    if (!deferred)
        publishColumns();
}

void TelemetryTableModel::publishColumns()
{
    if (m_storedColumns > m_publishedColumns) {
        // Qt numbers columns with int, hence the clamp. With 10 stored and 7 published, columns 7
        // to 9 are announced and the published count becomes 10.
        const int last = int(qMin<qint64>(m_storedColumns, INT_MAX)) - 1;
        beginInsertColumns({}, m_publishedColumns, last);
        // Must change between the begin and end calls, so that views see the old count before the
        // insertion and the new one after it.
        m_publishedColumns = last + 1;
        endInsertColumns();
    }
}

int TelemetryTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : RowCount;
}

int TelemetryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_publishedColumns;
}

QVariant TelemetryTableModel::data(const QModelIndex &index, int role) const
{
    // checkIndex tests against the published column count, so a view cannot reach a column before
    // it is announced.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return cellText(index.column(), index.row());
}

QVariant TelemetryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    // The horizontal header repeats row 0: its caption over column 0, the record's time over the
    // others.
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
