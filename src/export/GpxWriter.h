#pragma once

#include "TrackPoint.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A GPX 1.1 document of a flight: the start and end as waypoints, then the
// track, one segment for each stretch with a fix.
class GpxWriter
{
public:
    static QByteArray document(const std::vector<TrackPoint> &points, const QString &name);
};
