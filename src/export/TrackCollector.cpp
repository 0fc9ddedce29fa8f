#include "TrackCollector.h"

#include "flight/FlightState.h"

namespace {

// The frames that complete a GPS update: coordinates and hemispheres.
bool isPositionFrame(int dataId)
{
    switch (dataId) {
    case 0x12:
    case 0x13:
    case 0x1A:
    case 0x1B:
    case 0x22:
    case 0x23:
        return true;
    default:
        return false;
    }
}

} // namespace

TrackCollector::TrackCollector(const FlightState &flight, qint64 startUtcMs)
    : m_flight(flight), m_startUtcMs(startUtcMs)
{
}

void TrackCollector::hubFrame(const HubFrameSample &sample)
{
    if (!isPositionFrame(sample.dataId))
        return;
    if (!m_flight.gpsHasFix()) {
        m_fixLost = !m_points.empty();
        return;
    }
    // Only the frame that completed this fix stamps the position with its own time.
    if (m_flight.latitude().timeMs() != sample.timeMs)
        return;
    // An altitude from before the previous fix (kept through a lost fix) is not this fix's.
    const Quantity &altitude = m_flight.quantity(FlightState::Measure::GpsAltitude);
    const bool altitudeFresh = altitude.hasValue() && altitude.timeMs() > m_previousFixMs;
    m_previousFixMs = sample.timeMs;
    TrackPoint point{m_flight.latitude().value(), m_flight.longitude().value(),
                     altitudeFresh ? std::optional<double>(altitude.value()) : std::nullopt,
                     m_startUtcMs + sample.timeMs, m_fixLost};
    if (!m_points.empty() && !m_fixLost && point.samePlace(m_points.back()))
        return;
    m_fixLost = false;
    m_points.push_back(point);
}
