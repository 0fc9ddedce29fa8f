#pragma once

#include "flight/GeoPoint.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

// What part of the world a map of a given size shows: a whole zoom level,
// so tiles fall on whole pixels, and the centre as a point of the unit square.
class MapView
{
public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 19;

    MapView() = default;
    MapView(QSize size, int zoom, QPointF centreUnit);
    // The smallest view at most maxZoom that holds the unit rectangle, with a margin.
    static MapView fitting(QSize size, const QRectF &unitBounds, int maxZoom = 17);

    QSize size() const { return m_size; }
    int zoom() const { return m_zoom; }
    QPointF centreUnit() const { return m_centre; }
    double worldSize() const;

    QPointF toScreen(QPointF unit) const;
    QPointF toScreen(const GeoPoint &point) const;
    QPointF unitAt(QPointF screen) const;
    GeoPoint geoAt(QPointF screen) const;
    // The world pixel at the view's top-left corner.
    QPointF origin() const;

    void setSize(QSize size) { m_size = size; }
    void setCentre(QPointF unit);
    void setCentre(const GeoPoint &point);
    void panBy(QPointF screenDelta);
    // Zooms by whole steps keeping the world point under `screen` where it is.
    void zoomAround(QPointF screen, int steps);

private:
    QSize m_size{256, 256};
    int m_zoom = 2;
    QPointF m_centre{0.5, 0.5};
};
