#pragma once

#include "decode/TelemetrySubscriber.h"

#include <cmath>
#include <limits>
#include <vector>

class FlightState;

// The positions of a flight for the map: one fix a GPS update, with what the
// map colours it by. Subscribe it after the flight state, which it reads.
class FlightTrack : public TelemetrySubscriber
{
public:
    static constexpr float None = std::numeric_limits<float>::quiet_NaN();

    struct Fix
    {
        qint64 timeMs = 0;
        double latitude = 0;
        double longitude = 0;
        float altitude = None; // m: barometric above the start, else GPS above home
        float course = None;   // degrees from north
        float rssi = None;     // the downlink as the transmitter module hears it
        bool afterLoss = false; // the fix was lost before this one: no line leads here
    };

    explicit FlightTrack(const FlightState &flight) : m_flight(flight) {}

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override { m_rssi = float(sample.downlinkRssi); }

    const std::vector<Fix> &fixes() const { return m_fixes; }
    // Changes with every fix and clear, so a view knows when to redraw.
    quint64 revision() const { return m_revision; }
    void clear();
    // The last fix at or before timeMs; -1 when none.
    int indexAt(qint64 timeMs) const;

private:
    const FlightState &m_flight;
    std::vector<Fix> m_fixes;
    float m_rssi = None;
    bool m_fixLost = false;
    qint64 m_previousFixMs = std::numeric_limits<qint64>::min();
    quint64 m_revision = 0;
};
