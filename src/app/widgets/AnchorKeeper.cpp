/*
 * Keeps controls attached to the sides of a parent that has no layout. The keeper filters the
 * parent's events and, on a resize, works out each control's geometry anew from its designed one,
 * so rounding or clamping does not build up over many resizes.
 */
#include "app/widgets/AnchorKeeper.h"

#include <QEvent>
#include <QWidget>

namespace {

// One axis: a side that is anchored keeps its distance to the parent's side.
void stretch(int &start, int &length, int growth, bool nearAnchored, bool farAnchored)
{
    // With a parent designed 400 wide and now 500, growth is 100: both sides anchored widen the
    // control by 100, the far side alone moves it by 100, otherwise it stays put.
    if (farAnchored && nearAnchored)
        length += growth;
    else if (farAnchored)
        start += growth;
}

} // namespace

AnchorKeeper::AnchorKeeper(QWidget *parent, QSize designedSize)
    : QObject(parent), m_parent(parent), m_designedSize(designedSize)
{
    parent->installEventFilter(this);
}

void AnchorKeeper::keep(QWidget *control, Qt::Edges anchors)
{
    m_controls.push_back({control, control->geometry(), anchors});
    // A parent already on screen sends no resize until the user drags it.
    if (m_parent->isVisible())
        place(m_controls.back());
}

bool AnchorKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && event->type() == QEvent::Resize) {
        for (const Anchored &anchored : m_controls)
            place(anchored);
    }
    // The resize is passed on, so the parent still handles it.
    return QObject::eventFilter(watched, event);
}

void AnchorKeeper::place(const Anchored &anchored) const
{
    // The QPointer turns null when the control is deleted; its entry stays in the list and is
    // skipped.
    if (!anchored.control)
        return;
    int x = anchored.designed.x();
    int y = anchored.designed.y();
    int width = anchored.designed.width();
    int height = anchored.designed.height();
    stretch(x, width, m_parent->width() - m_designedSize.width(), anchored.anchors & Qt::LeftEdge,
            anchored.anchors & Qt::RightEdge);
    stretch(y, height, m_parent->height() - m_designedSize.height(), anchored.anchors & Qt::TopEdge,
            anchored.anchors & Qt::BottomEdge);
    // A parent shrunk by more than a stretched control's length would give a negative size, so it
    // stops at 0.
    anchored.control->setGeometry(x, y, qMax(width, 0), qMax(height, 0));
}
