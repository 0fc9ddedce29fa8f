#pragma once

#include "TileId.h"

#include <QPointF>

// Web Mercator as slippy maps use it: 256-pixel tiles, 2^z of them a side,
// world pixels from the north-west corner.
namespace WebMercator {

constexpr int TileSize = 256;
// Where the projection's square ends, north and south.
constexpr double MaxLatitude = 85.0511287798066;

// The world as the unit square: x east from 180° W, y south from MaxLatitude.
QPointF unitPoint(double latitude, double longitude);
double latitudeAt(double unitY);
double longitudeAt(double unitX);
// World pixels at zoom z (any real z).
double worldSize(double zoom);
QPointF worldPixel(double latitude, double longitude, double zoom);
TileId tileAt(double latitude, double longitude, int zoom);
// Ground metres one pixel spans at this latitude (the sphere of GeoPoint).
double metresPerPixel(double latitude, double zoom);

} // namespace WebMercator
