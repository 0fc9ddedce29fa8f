#pragma once

#include "ControllerEncoder.h"

namespace dtsim {

// Betaflight's hub telemetry, as src/main/telemetry/frsky_hub.c at
// betaflight/betaflight@301d01ab sends it: a 125 ms cycle closed by one 0x5E,
// accelerometer and vario every cycle, altitude and heading every fourth,
// battery, temperatures and GPS every eighth, uptime every fortieth. The
// controller has a barometer, a magnetometer and an accelerometer.
class BetaflightEncoder : public ControllerEncoder
{
public:
    BetaflightEncoder(FlightModel &flight, const SenderSetup &setup);

protected:
    void sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub) override;

private:
    void accelerometer(std::vector<SensorValue> &out, const ControllerState &s) const;
    void altitude(std::vector<SensorValue> &out, const ControllerState &s) const;
    void battery(std::vector<SensorValue> &out, const ControllerState &s);
    void temperatureAndRpm(std::vector<SensorValue> &out, GroupTruth &truth, const ControllerState &s) const;
    void gps(std::vector<SensorValue> &out, const ControllerState &s);

    int m_cycle = 0; // 1 to 40
    int m_cellIndex = 0;
    bool m_everFixed = false;
    double m_lastLatitude = 0;
    double m_lastLongitude = 0;
};

} // namespace dtsim
