#pragma once

#include <QtGlobal>

#include <optional>

// One GPS fix of a track: decimal degrees, metres, UTC ms since the epoch.
struct TrackPoint
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
    qint64 utcMs = 0;
    // The fix was lost before this point.
    bool startsSegment = false;

    bool samePlace(const TrackPoint &other) const
    {
        return latitude == other.latitude && longitude == other.longitude && altitude == other.altitude;
    }
};
