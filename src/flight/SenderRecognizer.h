#pragma once

#include "Sender.h"
#include "decode/TelemetrySubscriber.h"

#include <optional>

// Tells a flight controller from FrSky's own sensors by what only one
// firmware sends (sources in README, "Senders"). It watches every hub frame
// and gives its verdict once; without evidence the sender stays FrSky's
// sensors. A lone odd frame proves nothing, so each sign must repeat.
// Betaflight's signed altitude centimetres are no sign: FrSky sensors cut
// toward zero too.
class SenderRecognizer
{
public:
    struct Evidence
    {
        Sender sender = Sender::FrSkySensors;
        const char *text = nullptr; // UTF-8, "Betaflight: ускорения кратны 1 g"
    };

    // The evidence this frame completes, once a connection. Most frames can
    // carry none and only break ArduPilot's group, so they cost a bit test.
    std::optional<Evidence> feed(const HubFrameSample &sample)
    {
        if (m_done)
            return std::nullopt;
        if (unsigned(sample.dataId) >= 64 || !(m_watched >> sample.dataId & 1)) {
            m_groupStep = 0;
            return std::nullopt;
        }
        std::optional<Evidence> found = judge(sample);
        m_done = found.has_value();
        return found;
    }
    void reset() { *this = SenderRecognizer(); }

private:
    static quint64 bit(int dataId) { return quint64(1) << dataId; }
    static quint64 initiallyWatched();

    std::optional<Evidence> judge(const HubFrameSample &sample);
    std::optional<Evidence> accel(qint16 value);
    std::optional<Evidence> arduPilotGroup(int dataId);
    std::optional<Evidence> iNavTemperatures(int dataId, qint16 value);

    // The data IDs that may still carry evidence or belong to ArduPilot's group.
    quint64 m_watched = initiallyWatched();
    bool m_done = false;
    int m_iNavOnlyIds = 0;
    int m_wholeGAccels = 0;
    bool m_accelMoved = false;
    int m_groupStep = 0;
    int m_groups = 0;
    int m_gpsStateTemps = 0;
    bool m_temp1Seen = false;
    bool m_temp1NotModeDigits = false;
};
