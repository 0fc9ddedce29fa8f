/*
 * Measures the header once while it has sections and reuses that size until the font, style or
 * layout direction changes.
 */
#include "app/widgets/OneLineHeaderView.h"

#include <QEvent>

OneLineHeaderView::OneLineHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
}

QSize OneLineHeaderView::sizeHint() const
{
    // An empty header has a hint of its own; keep it exact.
    if (count() == 0)
        return QHeaderView::sizeHint();
    if (!m_hint.isValid())
        m_hint = QHeaderView::sizeHint();
    return m_hint;
}

bool OneLineHeaderView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Dropped before the base class handles the event, so a hint requested meanwhile is
        // measured afresh.
        m_hint = QSize();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}
