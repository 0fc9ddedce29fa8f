#pragma once

#include "SeriesStore.h"
#include "decode/TelemetrySubscriber.h"
#include "flight/FlightState.h"

#include <vector>

// The flight state's quantities as series, in its units. Subscribed after the
// flight state, it looks at every frame for the quantities that frame changed
// and appends each at its own time, so a value that stops coming leaves a gap.
// What only a flight controller sends gets its curves, after all the others,
// once a controller is the sender.
class FlightSeries : public TelemetrySubscriber
{
public:
    FlightSeries(const FlightState &flight, SeriesStore &store);

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;
    // After the store was cleared: the quantities' current values count as new.
    void reset();

private:
    struct Source
    {
        QuantityId id;
        int series;
        qint64 lastMs;
        bool steps = false; // a number standing for a state: held until the next
    };

    void collect();
    void addControllerCurves();

    const FlightState &m_flight;
    SeriesStore &m_store;
    std::vector<Source> m_sources;
    bool m_controllerCurves = false;
    int m_consumed = -1;
    qint64 m_consumedMs = -1;
};
