#pragma once

#include "MapScene.h"

// What a map of a whole flight shows, drawn after it: the report's and the command line's.
namespace FlightScene {

// Home at the first fix, the model at the last with its course; the track must have fixes.
MapScene of(const TrackProjection &track);

} // namespace FlightScene
