#pragma once

#include "ControllerEncoder.h"

namespace dtsim {

// ArduPlane's hub telemetry, as libraries/AP_Frsky_Telem/AP_Frsky_D.cpp at
// ArduPilot/ardupilot@82c18c1c sends it: seven frames every 200 ms, heading
// and (with a 3D fix) position, speed and GPS altitude every second, and no
// 0x5E closing a group.
class ArduPilotEncoder : public ControllerEncoder
{
public:
    ArduPilotEncoder(FlightModel &flight, const SenderSetup &setup);

protected:
    void sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub) override;

private:
    // ArduPlane's mode number for the pilot's mode (ArduPlane/mode.h @00bc4884).
    static int modeNumber(FlightMode mode);
    SensorGroup fastGroup(const ControllerState &s) const;
    SensorGroup gpsGroup(const ControllerState &s) const;

    int m_cycle = 0; // 200 ms cycles
};

} // namespace dtsim
