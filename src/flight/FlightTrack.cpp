/*
 * Builds the map's track out of the flight state. Each hub frame is judged by what the state made
 * of that same frame, so the state must have taken it first. A frame that completed a fix adds one
 * point, with the height, course and latest downlink signal known by then.
 */
#include "FlightTrack.h"

#include "FlightState.h"

#include <algorithm>

void FlightTrack::hubFrame(const HubFrameSample &sample)
{
    if (!m_flight.frameQuantities().contains(FlightState::Measure::Latitude))
        return;
    if (!m_flight.gpsHasFix()) {
        // Before the first fix there is no line to break, so a missing fix counts as a loss only
        // once the list holds a point.
        m_fixLost = !m_fixes.empty();
        return;
    }
    // Only the frame that completed the fix carries its time.
    if (m_flight.latitude().timeMs() != sample.timeMs)
        return;
    Fix fix;
    fix.timeMs = sample.timeMs;
    fix.latitude = m_flight.latitude().value();
    fix.longitude = m_flight.longitude().value();
    const Quantity &baro = m_flight.quantity(FlightState::Measure::RelativeAltitude);
    const Quantity &gps = m_flight.quantity(FlightState::Measure::AltitudeAboveHome);
    // A height from before the previous fix (kept through a lost fix) is not this fix's.
    const auto fresh = [this](const Quantity &q) { return q.hasValue() && q.timeMs() > m_previousFixMs; };
    if (fresh(baro))
        fix.altitude = float(baro.value());
    else if (fresh(gps))
        fix.altitude = float(gps.value());
    m_previousFixMs = sample.timeMs;
    const Quantity &course = m_flight.quantity(FlightState::Measure::Course);
    if (course.hasValue())
        fix.course = float(course.value());
    fix.rssi = m_rssi;
    fix.afterLoss = m_fixLost;
    m_fixLost = false;
    if (!m_fixes.empty() && m_fixes.back().timeMs >= fix.timeMs)
        m_fixes.pop_back(); // a replay seeking back restarts its clock
    m_fixes.push_back(fix);
    ++m_revision;
}

void FlightTrack::clear()
{
    m_fixes.clear();
    m_rssi = None;
    m_fixLost = false;
    m_previousFixMs = std::numeric_limits<qint64>::min();
    ++m_revision;
}

int FlightTrack::indexAt(qint64 timeMs) const
{
    // The search relies on ascending times: with fixes at 1000 and 2000 ms, 1500 gives 0, 2000
    // gives 1 and 900 gives -1.
    const auto after = std::upper_bound(m_fixes.begin(), m_fixes.end(), timeMs,
                                        [](qint64 t, const Fix &fix) { return t < fix.timeMs; });
    return int(after - m_fixes.begin()) - 1;
}
