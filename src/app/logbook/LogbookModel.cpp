/*
 * Serves a list of flights to the table views, with separate answers for showing, editing, sorting
 * and filtering. The entries are replaced as a whole by setEntries; between such calls only
 * setData changes them, and only after the callback reports that the new text was stored. Text for
 * display goes through display, while sortValue gives the raw numbers behind it, so a change to a
 * column usually concerns both.
 */
#include "app/logbook/LogbookModel.h"

#include "flight/Sender.h"
#include "logbookdb/LogbookText.h"

#include <QDateTime>

#include <iterator>

namespace {

// In the order of the Column enum. The assertion below catches a missing header but not two that
// are swapped.
const char *const Headers[] = {"Начало", "Время", "Модель", "Отправитель", "Высота", "Удаление", "Скорость",
                               "Сигнал", "Сигнал на пульте", "Банка", "мА·ч", "Тревоги", "Заметка"};
static_assert(std::size(Headers) == LogbookModel::Count);

QVariant orNothing(const std::optional<double> &v)
{
    // For maximums, an absent value sorts below every real one. With the highest first, flights
    // without a reading come last.
    return v ? QVariant(*v) : QVariant(-1e300);
}

} // namespace

LogbookModel::LogbookModel(QObject *parent) : QAbstractTableModel(parent) {}

void LogbookModel::setEntries(std::vector<LogbookEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int LogbookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LogbookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant LogbookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Count)
        return QString::fromUtf8(Headers[section]);
    return {};
}

Qt::ItemFlags LogbookModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The page and setData both rely on this flag, so no other column can reach the callback.
    if (m_editable && (index.column() == Model || index.column() == Note))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant LogbookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const LogbookEntry &e = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return display(e, index.column());
    case Qt::EditRole:
        return index.column() == Model ? e.model : index.column() == Note ? e.note : display(e, index.column());
    case Qt::ToolTipRole:
        return LogbookText::details(e).trimmed();
    case Qt::TextAlignmentRole:
        // A range over the enum: a column inserted between Height and Alarms is right-aligned as
        // well.
        return index.column() >= Height && index.column() <= Alarms ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                    : QVariant();
    case SortRole:
        return sortValue(e, index.column());
    case SeasonRole:
        // The year is taken in local time: a start at 22:30 UTC on 31 December belongs to the next
        // year's season at UTC+3.
        return QDateTime::fromMSecsSinceEpoch(e.flight.startUtcMs).date().year();
    case HiddenRole:
        return e.hidden;
    }
    return {};
}

QVariant LogbookModel::display(const LogbookEntry &e, int column) const
{
    const FoundFlight &f = e.flight;
    switch (column) {
    case Start:
        return LogbookText::when(f.startUtcMs);
    case Duration:
        return LogbookText::duration(f.durationMs());
    case Model:
        return e.model;
    case Sender: {
        // The global scope is needed because the enum's own Sender hides the type. A key that is
        // not recognised is shown as it stands.
        const std::optional<::Sender> s = SenderNames::fromKey(f.sender);
        return s ? SenderNames::text(*s) : f.sender;
    }
    case Height:
        return LogbookText::value(f.maxHeightM, 0, QStringLiteral("м"));
    case Distance:
        return LogbookText::value(f.maxDistanceM, 0, QStringLiteral("м"));
    case Speed:
        return LogbookText::value(f.topSpeedKmh, 0, QStringLiteral("км/ч"));
    case Rssi:
        return f.minRssi ? QString::number(*f.minRssi) : QStringLiteral("—");
    case TxRssi:
        return f.minTxRssi ? QString::number(*f.minTxRssi) : QStringLiteral("—");
    case Cell:
        return LogbookText::value(f.minCellV, 2, QStringLiteral("В"));
    case Charge:
        return QString::number(f.mAh, 'f', 0);
    case Alarms:
        // No alarms leave the cell empty, so that flights with alarms stand out; sorting still
        // uses the number 0.
        return f.alarms.isEmpty() ? QString() : QString::number(f.alarms.size());
    case Note:
        return e.note;
    }
    return {};
}

QVariant LogbookModel::sortValue(const LogbookEntry &e, int column) const
{
    const FoundFlight &f = e.flight;
    switch (column) {
    case Start:
        return f.startUtcMs;
    case Duration:
        return f.durationMs();
    case Height:
        return orNothing(f.maxHeightM);
    case Distance:
        return orNothing(f.maxDistanceM);
    case Speed:
        return orNothing(f.topSpeedKmh);
    case Rssi:
        // For minimums, an absent value sorts above every real one, so with the weakest first the
        // flights without a reading again come last.
        return f.minRssi ? QVariant(*f.minRssi) : QVariant(1e300);
    case TxRssi:
        return f.minTxRssi ? QVariant(*f.minTxRssi) : QVariant(1e300);
    case Cell:
        return f.minCellV ? QVariant(*f.minCellV) : QVariant(1e300);
    case Charge:
        return f.mAh;
    case Alarms:
        return int(f.alarms.size());
    }
    // Model, sender and note have no number behind them and sort by the text shown.
    return display(e, column);
}

bool LogbookModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_edited || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // This reference is used again after the callback, so the callback must not replace the
    // entries before it returns.
    LogbookEntry &e = m_entries[std::size_t(index.row())];
    const QString text = value.toString().trimmed();
    // Stored first: if that fails, the table keeps the old text and the edit is refused.
    if (!m_edited(e, Column(index.column()), text))
        return false;
    if (index.column() == Note) {
        e.note = text;
        emit dataChanged(index, index);
        return true;
    }
    // Every flight suggested alike takes the model's name.
    const QString suggested = e.flight.suggestedModel();
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].flight.suggestedModel() == suggested) {
            m_entries[row].model = text.isEmpty() ? suggested : text;
            const QModelIndex changed = this->index(int(row), Model);
            emit dataChanged(changed, changed);
        }
    }
    return true;
}
