#pragma once

#include "MapScene.h"

#include <QColor>

class MapView;
class QPainter;

// Draws a track reduced to one point a pixel: a fix landing on the pixel of
// the one drawn before it adds nothing, so a day of fixes costs what the
// pixels it covers cost. Runs of one colour go out as one polyline.
class TrackPainter
{
public:
    static constexpr int Shades = 16;
    // Up to this many points after the reduction the track is drawn 3 pixels wide, beyond it 1.
    static constexpr int BoldPoints = 3000;

    // The colour of shade 0 (low, weak) to Shades - 1 (high, strong).
    static QColor shadeColour(int shade);

    void paint(QPainter &painter, const MapView &view, const MapScene &scene) const;

private:
    struct Range
    {
        float low;
        float high;
    };
    static Range range(const MapScene &scene);
    static int shade(float value, Range range);
};
