#pragma once

#include "ControllerState.h"
#include "Sender.h"
#include "SensorValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dtsim {

class FlightModel;
class SensorHubStream;

// A flight controller's hub telemetry: the simulated flight, encoded on the
// controller's own schedule and with its own conventions. Each group's truth
// names what the frames mean, whatever the encoding made of it.
class ControllerEncoder
{
public:
    ControllerEncoder(FlightModel &flight, const SenderSetup &setup, std::int64_t periodUs);
    virtual ~ControllerEncoder() = default;

    static std::unique_ptr<ControllerEncoder> create(FlightModel &flight, const SenderSetup &setup);

    std::int64_t nextDueUs() const { return m_nextUs; }
    // Sends every cycle due by nowUs.
    void feed(std::int64_t nowUs, SensorHubStream &hub);

protected:
    virtual void sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub) = 0;

    ControllerState stateAt(double t);
    const SenderSetup &setup() const { return m_setup; }

    static int word(long v) { return std::int16_t(std::uint16_t(v & 0xFFFF)); }
    // Degrees as the hub's ddmm word, 1/10000 minute word and hemisphere letter.
    static void coordinate(std::vector<SensorValue> &out, int wholeId, int fractionId, int hemisphereId,
                           double degrees, char positive, char negative);
    // The 1 N 1 E a controller without GPS sends so a radio shows the heading.
    static void fakePosition(std::vector<SensorValue> &out);
    // Ground speed in whole knots and the leftover milliknot digits.
    static void knots(std::vector<SensorValue> &out, double metresPerSecond);
    // The controller's uptime in the GPS time words: minutes << 8, seconds.
    static void uptime(std::vector<SensorValue> &out, double seconds);

    static void addTime(GroupTruth &truth, const ControllerState &s);
    static void addStatus(GroupTruth &truth, const ControllerState &s);
    static void addBattery(GroupTruth &truth, const ControllerState &s);
    static void addAltitude(GroupTruth &truth, const ControllerState &s);
    static void addPosition(GroupTruth &truth, const ControllerState &s, bool fake);
    static void addUptime(GroupTruth &truth, const ControllerState &s);

private:
    FlightModel &m_flight;
    SenderSetup m_setup;
    std::int64_t m_periodUs;
    std::int64_t m_nextUs = 100000; // the receiver is on before the controller talks
};

} // namespace dtsim
