#pragma once

#include "flight/FlightTrack.h"

#include <QPointF>
#include <QRectF>

#include <vector>

// A flight track in unit-square coordinates, projected once per fix so a
// redraw only scales and shifts. Follows its track as fixes come.
class TrackProjection
{
public:
    void update(const FlightTrack &track);
    // The same for fixes held elsewhere (a whole recording, a test).
    void updateFrom(const std::vector<FlightTrack::Fix> &fixes);
    void clear();

    const std::vector<QPointF> &points() const { return m_points; }
    const std::vector<FlightTrack::Fix> &fixes() const { return m_fixes; }
    QRectF bounds() const;
    bool empty() const { return m_points.empty(); }

private:
    void append(const FlightTrack::Fix &fix);

    std::vector<QPointF> m_points;
    std::vector<FlightTrack::Fix> m_fixes;
    quint64 m_revision = ~quint64(0);
};
