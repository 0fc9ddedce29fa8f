#pragma once

#include "map/MapRenderer.h"
#include "map/MapScene.h"
#include "map/MapView.h"

#include <QPoint>
#include <QWidget>

class TileStore;

// The map itself: draws through MapRenderer, zooms with the wheel around the
// pointer and pans with a drag. Tiles arrive through the store, never waited for.
class MapCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MapCanvas(TileStore &tiles, QWidget *parent = nullptr);

    MapView &view() { return m_view; }
    const MapView &view() const { return m_view; }
    void setScene(const MapScene &scene);
    const MapRenderer::Result &lastResult() const { return m_result; }

signals:
    // The pilot moved the map by hand.
    void movedByHand();
    void zoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TileStore &m_tiles;
    MapView m_view;
    MapScene m_scene;
    MapRenderer m_renderer;
    MapRenderer::Result m_result;
    QPoint m_dragFrom;
    bool m_dragging = false;
    int m_wheelAngle = 0;
};
