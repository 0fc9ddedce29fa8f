#pragma once

#include "TrackPoint.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A KML 2.2 document of a flight: placemarks at the start and end, and the
// track as lines at their GPS altitude, one for each stretch with a fix.
class KmlWriter
{
public:
    static QByteArray document(const std::vector<TrackPoint> &points, const QString &name);
};
