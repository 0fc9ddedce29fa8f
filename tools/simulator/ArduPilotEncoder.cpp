#include "ArduPilotEncoder.h"

#include "SensorHubStream.h"

#include <algorithm>
#include <cmath>

namespace dtsim {

namespace {

constexpr std::int64_t CycleUs = 200000;

// Whole units and hundredths of a value clamped to 0..65535, both cut
// toward zero: a height below the launch point is sent as 0.
void unsignedPair(std::vector<SensorValue> &out, int wholeId, int fractionId, double v)
{
    const double whole = std::clamp(std::trunc(v), 0.0, 65535.0);
    out.push_back({wholeId, std::int16_t(std::uint16_t(whole))});
    out.push_back({fractionId, int(std::clamp(std::trunc((v - whole) * 100), 0.0, 99.0))});
}

} // namespace

ArduPilotEncoder::ArduPilotEncoder(FlightModel &flight, const SenderSetup &setup)
    : ControllerEncoder(flight, setup, CycleUs)
{
}

int ArduPilotEncoder::modeNumber(FlightMode mode)
{
    switch (mode) {
    case FlightMode::Angle:
        return 5; // FLY_BY_WIRE_A
    case FlightMode::AltHold:
        return 6; // FLY_BY_WIRE_B
    case FlightMode::ReturnHome:
        return 11; // RTL, also what a radio failsafe switches to
    }
    return 5;
}

void ArduPilotEncoder::sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub)
{
    const ControllerState s = stateAt(t);
    hub.sendGroup(fastGroup(s), dueUs, false);
    if (++m_cycle % 5 == 0)
        hub.sendGroup(gpsGroup(s), dueUs, false);
}

SensorGroup ArduPilotEncoder::fastGroup(const ControllerState &s) const
{
    SensorGroup g;
    g.truth.group = "fast";
    addTime(g.truth, s);
    // Satellites x 10 + the fix type; the mode number; fuel in percent.
    g.frames.push_back({0x05, word(s.satellites * 10 + s.fixType)});
    g.frames.push_back({0x02, modeNumber(s.mode)});
    g.frames.push_back(
        {0x04, s.capacityMah > 0 ? int(std::lround(std::clamp(s.fuelPercent(), 0.0, 100.0))) : 0});
    g.frames.push_back({0x39, word(std::lround(s.packVolts * 10))});
    g.frames.push_back({0x28, word(std::lround(s.current * 10))});
    // Height above home (older releases and the wiki; newer code may send
    // it above sea level, AP_Frsky_Backend.cpp @02bc5728).
    unsignedPair(g.frames, 0x10, 0x21, s.altitude);
    addStatus(g.truth, s);
    addBattery(g.truth, s);
    g.truth.values.push_back({"alt", s.altitude});
    return g;
}

SensorGroup ArduPilotEncoder::gpsGroup(const ControllerState &s) const
{
    SensorGroup g;
    g.truth.group = "gps";
    addTime(g.truth, s);
    g.frames.push_back({0x14, word(long(s.course) % 360)});
    if (s.fixType >= 3) {
        coordinate(g.frames, 0x13, 0x1B, 0x23, s.latitude, 'N', 'S');
        coordinate(g.frames, 0x12, 0x1A, 0x22, s.longitude, 'E', 'W');
        // Metres per second, not knots.
        unsignedPair(g.frames, 0x11, 0x19, s.speed);
        unsignedPair(g.frames, 0x01, 0x09, s.gpsAltitude);
    }
    g.truth.values.push_back({"heading", s.course});
    addStatus(g.truth, s);
    addPosition(g.truth, s, false);
    return g;
}

} // namespace dtsim
