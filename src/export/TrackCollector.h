#pragma once

#include "TrackPoint.h"
#include "decode/TelemetrySubscriber.h"

#include <limits>
#include <vector>

class FlightState;

// The flight's GPS track: a point for every fix the flight state takes, with
// the GPS altitude it has then, and none for a fix that repeats the last
// point. Subscribe it after the flight state, which it reads.
class TrackCollector : public TelemetrySubscriber
{
public:
    TrackCollector(const FlightState &flight, qint64 startUtcMs);

    void hubFrame(const HubFrameSample &sample) override;
    const std::vector<TrackPoint> &points() const { return m_points; }

private:
    const FlightState &m_flight;
    const qint64 m_startUtcMs;
    std::vector<TrackPoint> m_points;
    bool m_fixLost = false;
    qint64 m_previousFixMs = std::numeric_limits<qint64>::min();
};
