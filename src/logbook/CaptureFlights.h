#pragma once

#include "FlightCarry.h"
#include "FoundFlight.h"

#include <QString>

#include <optional>
#include <vector>

class AlarmSettings;
class CaptureReader;

// The flights of one capture, decoded from its start through the batch core
// with the flight state, the alarms and a FlightFinder on it.
class CaptureFlights
{
public:
    // How often, in the capture's time, the alarms look at time alone.
    static constexpr qint64 AlarmTickMs = 500;

    bool readable = false;
    // Why nothing could be read, or what cut the reading short.
    QString problem;
    qint64 startUtcMs = 0;
    qint64 durationMs = 0;
    std::vector<FoundFlight> flights;
    // The first of flights is the carried flight, ended here.
    bool endsCarried = false;
    // A flight still under way at the end.
    std::optional<FlightCarry> carryOut;

    // `carryIn`, when the capture follows the one it came from soon enough, runs on.
    static CaptureFlights of(CaptureReader &reader, const AlarmSettings &alarms,
                             const std::optional<FlightCarry> &carryIn = std::nullopt);
};
