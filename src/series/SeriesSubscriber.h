#pragma once

#include "SeriesStore.h"
#include "decode/HubDataId.h"
#include "decode/TelemetrySubscriber.h"

#include <array>

// Fills a store from the link frames: both signal strengths, A1 and A2, and a
// raw series for every sensor-hub data ID the record path keeps that is seen.
class SeriesSubscriber : public TelemetrySubscriber
{
public:
    static constexpr int HubIdLimit = HubDataId::FirstUnrecorded;

    explicit SeriesSubscriber(SeriesStore &store);

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;

private:
    SeriesStore &m_store;
    int m_uplink;
    int m_downlink;
    int m_a1;
    int m_a2;
    std::array<int, HubIdLimit> m_hub; // store index per data ID, -1 until seen
};
