#pragma once

#include "FlightSeries.h"
#include "RangeCheckReport.h"
#include "SeriesStore.h"
#include "SeriesSubscriber.h"

#include <array>

class FlightState;

// The curves of one session: a store filled from a core's frames with the
// link's values, the raw sensor words and the flight's quantities, and the
// range check over the same frames, its distance from the flight state.
class SessionSeries
{
public:
    explicit SessionSeries(const FlightState &flight,
                           int rangeThreshold = RangeCheckReport::DefaultThreshold);

    SeriesStore &store() { return m_store; }
    const SeriesStore &store() const { return m_store; }
    RangeCheckReport &rangeCheck() { return m_rangeCheck; }
    const RangeCheckReport &rangeCheck() const { return m_rangeCheck; }

    // To subscribe in this order, after the flight state they read.
    std::array<TelemetrySubscriber *, 3> subscribers() { return {&m_feed, &m_flightSeries, &m_rangeCheck}; }
    // A new connection or recording: samples and points go, the series stay.
    void clear();

private:
    SeriesStore m_store;
    SeriesSubscriber m_feed;
    FlightSeries m_flightSeries;
    RangeCheckReport m_rangeCheck;
};
