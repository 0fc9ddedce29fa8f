#pragma once

#include <optional>
#include <string>

namespace dtsim {

// Who speaks on the hub line: FrSky's own sensors, or a flight controller
// encoding the same flight its own way.
enum class Sender { Frsky, Betaflight, Inav, ArduPilot };

// How the flight controller is fitted out, and FrSky's sensors' values.
struct SenderSetup
{
    Sender sender = Sender::Frsky;
    bool gps = true;         // without one, Betaflight and iNav send a fake position
    bool escSensor = false;  // Betaflight: RPM and Temp1 from the ESCs instead of throttle and baro
    bool capacitySet = true; // fuel as percent left; otherwise as mAh drawn
    // FrSky's sensors: RPM words around 0x5D00-0x5EFF and temperatures below
    // zero, for the tests of stuffing and signs, instead of a plausible flight.
    bool edgeValues = false;
};

std::optional<Sender> senderNamed(const std::string &name);
const char *senderName(Sender sender);

} // namespace dtsim
