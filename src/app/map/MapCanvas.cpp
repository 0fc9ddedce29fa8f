/*
 * Paints the last scene it was given and turns mouse input into changes of its own MapView. Wheel
 * and drag alter the view and ask for a repaint, while signals tell the owner that the zoom or the
 * position changed by hand. A change in the tile store also repaints, so tiles that come late
 * appear without a new scene.
 */
#include "app/map/MapCanvas.h"

#include "map/TileStore.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

MapCanvas::MapCanvas(TileStore &tiles, QWidget *parent) : QWidget(parent), m_tiles(tiles)
{
    setMinimumSize(200, 150);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    connect(&m_tiles, &TileStore::changed, this, qOverload<>(&QWidget::update));
}

void MapCanvas::setScene(const MapScene &scene)
{
    m_scene = scene;
    update();
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view.setSize(size());
    m_result = m_renderer.render(painter, m_view, m_scene, &m_tiles);
}

void MapCanvas::resizeEvent(QResizeEvent *event)
{
    m_view.setSize(size());
    QWidget::resizeEvent(event);
}

void MapCanvas::wheelEvent(QWheelEvent *event)
{
    // One zoom step a notch (120 eighths of a degree); touchpads add up.
    m_wheelAngle += event->angleDelta().y();
    // The division drops the remainder, which stays for the next event: three moves of 50 make
    // 150, one step with 30 left over.
    const int steps = m_wheelAngle / 120;
    if (steps == 0)
        return;
    m_wheelAngle -= steps * 120;
    const int before = m_view.zoom();
    m_view.zoomAround(event->position(), steps);
    if (m_view.zoom() != before)
        emit zoomChanged(m_view.zoom());
    update();
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragFrom = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    m_view.panBy(at - m_dragFrom);
    // Each move pans by the distance since the previous one, so the start point moves along.
    m_dragFrom = at;
    emit movedByHand();
    update();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}
