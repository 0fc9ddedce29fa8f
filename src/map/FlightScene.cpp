/*
 * Reduces a flight's track to its two end fixes for the map renderer.
 */
#include "FlightScene.h"

#include "TrackProjection.h"

namespace FlightScene {

MapScene of(const TrackProjection &track)
{
    MapScene scene;
    // A pointer, not a copy: the track must outlive the scene.
    scene.track = &track;
    const FlightTrack::Fix &first = track.fixes().front();
    const FlightTrack::Fix &last = track.fixes().back();
    scene.home = GeoPoint(first.latitude, first.longitude);
    scene.model = GeoPoint(last.latitude, last.longitude);
    scene.modelCourse = last.course;
    return scene;
}

} // namespace FlightScene
