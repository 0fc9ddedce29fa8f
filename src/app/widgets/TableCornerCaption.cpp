#include "app/widgets/TableCornerCaption.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>

TableCornerCaption::TableCornerCaption(QTableView &view, QObject *parent) : QObject(parent), m_view(view)
{
    m_corner = view.findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner)
        m_corner->installEventFilter(this);
}

bool TableCornerCaption::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_corner || event->type() != QEvent::Paint || !m_view.model())
        return QObject::eventFilter(watched, event);
    QStyleOptionHeader option;
    option.initFrom(m_corner);
    option.rect = m_corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = m_view.model()->index(0, 0).data().toString();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStylePainter painter(m_corner);
    painter.drawControl(QStyle::CE_Header, option);
    return true;
}
