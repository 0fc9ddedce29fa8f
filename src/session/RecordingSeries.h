#pragma once

#include "flight/FlightState.h"
#include "flight/FlightTrack.h"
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

    // Reads the recording from its start, its hub frames as `sender`
    // sends them, and rewinds it again. Null when `stop` is asked before the
    // end; `progress` hears each new percent.
    static std::unique_ptr<RecordingSeries> load(CaptureReader &reader, Sender sender = Sender::Auto,
                                                 std::stop_token stop = {}, const Progress &progress = {});

    const SeriesStore &store() const { return m_series.store(); }
    const RangeCheckReport &rangeCheck() const { return m_series.rangeCheck(); }
    // Every fix of the recording, for the map.
    const FlightTrack &track() const { return m_track; }
    // The flight as the whole recording left it: its sender, its cells.
    const FlightState &flight() const { return m_flight; }

private:
    RecordingSeries() = default;

    FlightState m_flight;
    SessionSeries m_series{m_flight};
    FlightTrack m_track{m_flight};
};
