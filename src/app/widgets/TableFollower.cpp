#include "app/widgets/TableFollower.h"

#include <QAbstractItemView>
#include <QScrollBar>

TableFollower::TableFollower(QAbstractItemView &view) : QObject(&view), m_view(view)
{
    QScrollBar *bar = view.horizontalScrollBar();
    // A range that grows leaves the value where it was: the view has moved
    // away from the end only when the value itself changes short of it.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_following = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_following && readingAnOlderCell())
            m_following = false;
        if (m_following)
            bar->setValue(maximum);
    });
}

bool TableFollower::readingAnOlderCell() const
{
    const QModelIndex current = m_view.currentIndex();
    return current.isValid() && current.column() < m_view.model()->columnCount() - 1;
}
