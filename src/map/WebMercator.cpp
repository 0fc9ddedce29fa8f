/*
 * Converts between degrees, the unit square and world pixels. The other forward conversions build
 * on unitPoint() and scale its result by the zoom.
 */
#include "WebMercator.h"

#include "flight/GeoPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace WebMercator {

QPointF unitPoint(double latitude, double longitude)
{
    // At the poles the projection runs off to infinity; the clamp keeps y within 0 to 1.
    const double lat = std::clamp(latitude, -MaxLatitude, MaxLatitude) * std::numbers::pi / 180;
    const double x = (longitude + 180) / 360;
    const double y = (1 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2;
    return {x, y};
}

double latitudeAt(double unitY)
{
    return std::atan(std::sinh(std::numbers::pi * (1 - 2 * unitY))) * 180 / std::numbers::pi;
}

double longitudeAt(double unitX)
{
    return unitX * 360 - 180;
}

double worldSize(double zoom)
{
    return TileSize * std::exp2(zoom);
}

QPointF worldPixel(double latitude, double longitude, double zoom)
{
    return unitPoint(latitude, longitude) * worldSize(zoom);
}

TileId tileAt(double latitude, double longitude, int zoom)
{
    const QPointF unit = unitPoint(latitude, longitude);
    const int n = 1 << zoom;
    // Longitude 180 gives x = 1, which at zoom 1 would be column 2 of 0 to 1; the clamp keeps it
    // in the last.
    return {zoom, std::clamp(int(std::floor(unit.x() * n)), 0, n - 1),
            std::clamp(int(std::floor(unit.y() * n)), 0, n - 1)};
}

double metresPerPixel(double latitude, double zoom)
{
    // A parallel shrinks with the cosine of its latitude: at 60° a pixel spans half of what it
    // does on the equator.
    return 2 * std::numbers::pi * GeoPoint::EarthRadiusM * std::cos(latitude * std::numbers::pi / 180) /
           worldSize(zoom);
}

} // namespace WebMercator
