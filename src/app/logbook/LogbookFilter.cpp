/*
 * Decides which flights the table shows and in what order, reading everything through the source
 * model's roles. Each setter stores one condition and has the rows tested again; a row must pass
 * all of them.
 */
#include "app/logbook/LogbookFilter.h"

#include "app/logbook/LogbookModel.h"

LogbookFilter::LogbookFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(LogbookModel::SortRole);
}

void LogbookFilter::setSeason(int year)
{
    m_season = year;
    invalidateFilter();
}

void LogbookFilter::setModel(const QString &model)
{
    m_model = model;
    invalidateFilter();
}

void LogbookFilter::setWords(const QString &words)
{
    // Trimmed, so that typing only spaces does not hide rows. What remains is searched for as one
    // piece, not word by word.
    m_words = words.trimmed();
    invalidateFilter();
}

void LogbookFilter::setHiddenShown(bool shown)
{
    m_hiddenShown = shown;
    invalidateFilter();
}

bool LogbookFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *m = sourceModel();
    // Hidden state, season and tooltip belong to the whole row, so the first column can answer for
    // them.
    const QModelIndex first = m->index(sourceRow, 0, sourceParent);
    if (!m_hiddenShown && m->data(first, LogbookModel::HiddenRole).toBool())
        return false;
    if (m_season && m->data(first, LogbookModel::SeasonRole).toInt() != m_season)
        return false;
    if (!m_model.isEmpty() && m->index(sourceRow, LogbookModel::Model, sourceParent).data().toString() != m_model)
        return false;
    if (m_words.isEmpty())
        return true;
    for (int column = 0; column < LogbookModel::Count; ++column) {
        if (m->index(sourceRow, column, sourceParent).data().toString().contains(m_words, Qt::CaseInsensitive))
            return true;
    }
    // The alarms' names are in the tooltip only.
    return m->data(first, Qt::ToolTipRole).toString().contains(m_words, Qt::CaseInsensitive);
}

bool LogbookFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(LogbookModel::SortRole);
    const QVariant b = right.data(LogbookModel::SortRole);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    return a.toDouble() < b.toDouble();
}
