#pragma once

#include <QString>

// A position in decimal degrees, north and east positive.
class GeoPoint
{
public:
    // The mean Earth radius (IUGG); a sphere is within 0.5 % of the
    // ellipsoid, far below what a model's GPS resolves at flying distances.
    static constexpr double EarthRadiusM = 6371008.8;

    GeoPoint() = default;
    GeoPoint(double latitude, double longitude) : m_latitude(latitude), m_longitude(longitude) {}

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

    // Great-circle distance in metres (haversine: exact on the sphere and
    // well conditioned at the few metres near home).
    double distanceTo(const GeoPoint &other) const;
    // Initial great-circle bearing towards `other`, degrees from north, [0, 360).
    double bearingTo(const GeoPoint &other) const;
    // Six decimals, latitude first, as map sites take it: "49.312345, -0.004567".
    QString text() const;

private:
    double m_latitude = 0;
    double m_longitude = 0;
};
