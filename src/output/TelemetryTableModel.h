#pragma once

#include "TableColumnStore.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTime>

#include <vector>

class TTelemetryRecord;

// The telemetry table as a grid of texts: 27 rows, column 0 the row captions,
// column c record c. A column is a snapshot written once, when its record is
// presented, and kept compactly; cells are decoded only when shown.
//
// Views can ask for columns to be announced in batches (setDeferredPublishing):
// a header view pays for every insert notification with work that grows with
// its section count, so announcing each column of a fast stream separately
// would make every new record dearer than the last.
class TelemetryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RowCount = 27;
    static constexpr int CaptionCount = 28; // row 27's caption is stored, never shown

    explicit TelemetryTableModel(QObject *parent = nullptr);

    // The caption the window gives row `row` (0 to CaptionCount - 1).
    static QString defaultCaption(int row);

    void setCaption(int row, const QString &text);
    // Writes column `column` from the record as it is now.
    void FillTableColumn(qint64 column, const TTelemetryRecord &record, qint64 msCounter, QTime now);

    // The cell store: any cell, inside the grid or not; empty where nothing is stored.
    QString cellText(qint64 column, int row) const;
    // Columns stored, published or not (the grid's own column count).
    qint64 storedColumnCount() const { return m_storedColumns; }

    void setDeferredPublishing(bool deferred);
    void publishColumns();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_captions;
    TableColumnStore m_store;
    qint64 m_storedColumns = 2;
    int m_publishedColumns = 2;
    bool m_deferred = false;
};
