/*
 * Converts between geographic points, the unit square and view pixels, the last two linked by
 * origin() and the world's size at the current zoom. The state is just size, zoom and centre; the
 * code here clamps zoom to MinZoom..MaxZoom and the centre to the unit square.
 */
#include "MapView.h"

#include "WebMercator.h"

#include <algorithm>
#include <cmath>

MapView::MapView(QSize size, int zoom, QPointF centreUnit) : m_size(size), m_zoom(std::clamp(zoom, MinZoom, MaxZoom))
{
    setCentre(centreUnit);
}

MapView MapView::fitting(QSize size, const QRectF &unitBounds, int maxZoom)
{
    const double margin = 0.8;
    int zoom = std::clamp(maxZoom, MinZoom, MaxZoom);
    // Goes down from the closest zoom until the bounds fill at most 80% of each side. Bounds of
    // zero size, a single point, fit at once; MinZoom is taken even if they do not fit.
    while (zoom > MinZoom) {
        const double world = WebMercator::worldSize(zoom);
        if (unitBounds.width() * world <= size.width() * margin && unitBounds.height() * world <= size.height() * margin)
            break;
        --zoom;
    }
    return MapView(size, zoom, unitBounds.center());
}

double MapView::worldSize() const
{
    return WebMercator::worldSize(m_zoom);
}

QPointF MapView::origin() const
{
    return m_centre * worldSize() - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
}

QPointF MapView::toScreen(QPointF unit) const
{
    return unit * worldSize() - origin();
}

QPointF MapView::toScreen(const GeoPoint &point) const
{
    return toScreen(WebMercator::unitPoint(point.latitude(), point.longitude()));
}

QPointF MapView::unitAt(QPointF screen) const
{
    return (screen + origin()) / worldSize();
}

GeoPoint MapView::geoAt(QPointF screen) const
{
    const QPointF unit = unitAt(screen);
    return {WebMercator::latitudeAt(unit.y()), WebMercator::longitudeAt(unit.x())};
}

void MapView::setCentre(QPointF unit)
{
    m_centre = QPointF(std::clamp(unit.x(), 0.0, 1.0), std::clamp(unit.y(), 0.0, 1.0));
}

void MapView::setCentre(const GeoPoint &point)
{
    setCentre(WebMercator::unitPoint(point.latitude(), point.longitude()));
}

void MapView::panBy(QPointF screenDelta)
{
    // Minus, as dragging the map right moves the centre left.
    setCentre(m_centre - screenDelta / worldSize());
}

void MapView::zoomAround(QPointF screen, int steps)
{
    // Must be read before m_zoom changes, or it names another world point. Near the world's edges
    // setCentre() may clamp, and the anchor then shifts.
    const QPointF anchor = unitAt(screen);
    m_zoom = std::clamp(m_zoom + steps, MinZoom, MaxZoom);
    // Keep `anchor` under `screen`: centre = anchor - (screen - half) / world.
    const QPointF half(m_size.width() / 2.0, m_size.height() / 2.0);
    setCentre(anchor - (screen - half) / worldSize());
}
