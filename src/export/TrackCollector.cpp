#include "TrackCollector.h"

#include "capture/CaptureFormat.h"
#include "flight/FlightState.h"

TrackCollector::TrackCollector(const FlightState &flight, qint64 startUtcMs)
    : m_flight(flight), m_startUtcMs(startUtcMs)
{
}

void TrackCollector::hubFrame(const HubFrameSample &sample)
{
    // Only a frame of the GPS update's parts may complete or end a fix.
    if (!m_flight.frameQuantities().contains(FlightState::Measure::Latitude))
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
                     CaptureFormat::utcAt(m_startUtcMs, sample.timeMs), m_fixLost};
    if (!m_points.empty() && !m_fixLost && point.samePlace(m_points.back()))
        return;
    m_fixLost = false;
    m_points.push_back(point);
}
