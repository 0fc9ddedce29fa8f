#pragma once

#include <QObject>

class QAbstractItemView;

// Keeps a view whose records come as new columns on the newest one while
// the user has neither scrolled away from it nor picked a cell of an older
// one; back at the end, it follows again.
class TableFollower : public QObject
{
    Q_OBJECT
public:
    explicit TableFollower(QAbstractItemView &view);

    bool isFollowing() const { return m_following; }

private:
    bool readingAnOlderCell() const;

    QAbstractItemView &m_view;
    bool m_following = true;
};
