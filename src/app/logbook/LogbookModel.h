#pragma once

#include "logbookdb/LogbookEntry.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

// The logbook's flights as a table, one row a flight. The model's name and
// the note are edited in place and handed to `edited`, which stores them.
class LogbookModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Start, Duration, Model, Sender, Height, Distance, Speed, Rssi, TxRssi, Cell, Charge, Alarms, Note, Count };
    // The value to sort by: numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;
    // The season (year) and model name, for the filters.
    static constexpr int SeasonRole = Qt::UserRole + 1;
    static constexpr int HiddenRole = Qt::UserRole + 2;

    using Edited = std::function<bool(const LogbookEntry &entry, Column column, const QString &text)>;

    explicit LogbookModel(QObject *parent = nullptr);

    void setEntries(std::vector<LogbookEntry> entries);
    const LogbookEntry &entry(int row) const { return m_entries[std::size_t(row)]; }
    void setEditable(bool editable) { m_editable = editable; }
    void setEdited(Edited edited) { m_edited = std::move(edited); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QVariant display(const LogbookEntry &e, int column) const;
    QVariant sortValue(const LogbookEntry &e, int column) const;

    std::vector<LogbookEntry> m_entries;
    Edited m_edited;
    bool m_editable = true;
};
