/*
 * Ties one store to the producers that fill it and to a range check that asks the flight state for
 * a distance at each point's time.
 */
#include "SessionSeries.h"

#include "flight/FlightState.h"

namespace {

// A point counts only while the position it comes with is fresh.
std::optional<double> freshDistance(const FlightState &flight, qint64 timeMs)
{
    const Quantity &distance = flight.quantity(FlightState::Measure::DistanceToHome);
    if (!flight.gpsHasFix() || !distance.hasValue() || distance.isStale(timeMs))
        return std::nullopt;
    return distance.value();
}

} // namespace

SessionSeries::SessionSeries(const FlightState &flight, int rangeThreshold)
    : m_feed(m_store), m_flightSeries(flight, m_store),
      m_rangeCheck([&flight](qint64 timeMs) { return freshDistance(flight, timeMs); }, rangeThreshold)
{
}

void SessionSeries::clear()
{
    // The subscriber needs no reset: its cached indices outlive clearSamples().
    m_store.clearSamples();
    m_flightSeries.reset();
    m_rangeCheck.clear();
}
