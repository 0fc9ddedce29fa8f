#pragma once

#include "flight/GeoPoint.h"

#include <cmath>
#include <optional>

class TrackProjection;

// What the track's colour says.
enum class TrackColouring { Height, Signal };

// What a map shows over its tiles.
struct MapScene
{
    const TrackProjection *track = nullptr;
    // The fixes up to this one are flown; a replay draws those after it paler. -1: all.
    int cursor = -1;
    TrackColouring colouring = TrackColouring::Height;
    std::optional<GeoPoint> home;
    std::optional<GeoPoint> model;
    double modelCourse = NAN;
    std::optional<GeoPoint> pilot;
    bool rings = true;
};
