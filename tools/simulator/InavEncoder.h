#pragma once

#include "ControllerEncoder.h"

namespace dtsim {

// iNav's hub telemetry before it was dropped in 2023, as
// src/main/telemetry/frsky_d.c at iNavFlight/inav@064a8eec and frsky.c send
// it: a 125 ms cycle like Betaflight's, but a 0x5E after each group, the
// flight mode as digits in Temp1 and the GPS state in Temp2.
class InavEncoder : public ControllerEncoder
{
public:
    InavEncoder(FlightModel &flight, const SenderSetup &setup);

protected:
    void sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub) override;

private:
    // The Temp1 digits and the Temp2 GPS state of a moment.
    static int modeDigits(const ControllerState &s);
    static int gpsState(const ControllerState &s);
    SensorGroup slowGroup(const ControllerState &s);
    void battery(std::vector<SensorValue> &out, const ControllerState &s) const;
    void gps(std::vector<SensorValue> &out, const ControllerState &s);

    int m_cycle = 0; // 1 to 40
    bool m_everFixed = false;
    double m_lastLatitude = 0;
    double m_lastLongitude = 0;
};

} // namespace dtsim
