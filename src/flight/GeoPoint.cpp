/*
 * Computes distance and bearing on a sphere from degrees converted to radians, and prints
 * positions as text.
 */
#include "GeoPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

double GeoPoint::distanceTo(const GeoPoint &other) const
{
    const double lat1 = radians(m_latitude);
    const double lat2 = radians(other.m_latitude);
    const double sinLat = std::sin((lat2 - lat1) / 2);
    // The 180° meridian needs no special case: from 179° to -179° the half difference is -179°,
    // whose squared sine equals that of 1°.
    const double sinLon = std::sin(radians(other.m_longitude - m_longitude) / 2);
    const double h = sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLon * sinLon;
    // Rounding can push the root just above 1, where asin would return NaN.
    return 2 * EarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

double GeoPoint::bearingTo(const GeoPoint &other) const
{
    const double lat1 = radians(m_latitude);
    const double lat2 = radians(other.m_latitude);
    const double dLon = radians(other.m_longitude - m_longitude);
    const double y = std::sin(dLon) * std::cos(lat2);
    const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
    const double degrees = std::atan2(y, x) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180, so west comes as -90 and becomes 270.
    return std::fmod(degrees + 360, 360);
}

QString GeoPoint::text() const
{
    return QString::number(m_latitude, 'f', 6) + QStringLiteral(", ") + QString::number(m_longitude, 'f', 6);
}
