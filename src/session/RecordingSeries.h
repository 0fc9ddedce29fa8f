#pragma once

#include "flight/FlightState.h"
#include "series/SessionSeries.h"

#include <functional>
#include <memory>
#include <stop_token>

class CaptureReader;

// The curves of a whole recording at once, decoded through a core of its
// own that keeps no records, so the plots show the flight before the replay
// has played it.
class RecordingSeries
{
public:
    using Progress = std::function<void(int percent)>;

    // Reads the recording from its start and rewinds it again. Null when
    // `stop` is asked before the end; `progress` hears each new percent.
    static std::unique_ptr<RecordingSeries> load(CaptureReader &reader, std::stop_token stop = {},
                                                 const Progress &progress = {});

    const SeriesStore &store() const { return m_series.store(); }
    const RangeCheckReport &rangeCheck() const { return m_series.rangeCheck(); }

private:
    RecordingSeries() = default;

    FlightState m_flight;
    SessionSeries m_series{m_flight};
};
