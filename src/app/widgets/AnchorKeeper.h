#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Fixed-geometry controls that stick to sides of their parent. Distances are
// taken from the parent's designed size, not from its size when a control is
// added, so the result does not depend on when the first resize arrives.
class AnchorKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr Qt::Edges AllSides = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

    AnchorKeeper(QWidget *parent, QSize designedSize);

    // The control's present geometry is its designed one.
    void keep(QWidget *control, Qt::Edges anchors);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchored
    {
        QPointer<QWidget> control;
        QRect designed;
        Qt::Edges anchors;
    };

    void place(const Anchored &anchored) const;

    QWidget *m_parent;
    QSize m_designedSize;
    std::vector<Anchored> m_controls;
};
