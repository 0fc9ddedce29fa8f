#pragma once

#include <QObject>
#include <QPointer>

class QTableView;

// Paints the text of the grid's fixed corner cell ("Параметр") on the table
// view's corner button, which Qt draws as an empty header section.
class TableCornerCaption : public QObject
{
    Q_OBJECT

public:
    TableCornerCaption(QTableView &view, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView &m_view;
    QPointer<QWidget> m_corner;
};
