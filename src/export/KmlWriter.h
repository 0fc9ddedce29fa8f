#pragma once

#include "TrackPoint.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A KML 2.2 document of a flight: placemarks at the start and end, and the
// track with Google's extension, a gx:Track for each stretch with a fix, so
// that every point keeps its time and its GPS altitude.
class KmlWriter
{
public:
    static QByteArray document(const std::vector<TrackPoint> &points, const QString &name);
};
