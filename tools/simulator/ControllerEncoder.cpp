/*
 * Turns snapshots of the simulated flight into a flight controller's hub telemetry on a fixed
 * period. feed() calls the subclass's sendCycle() for the slots that have come due; the subclass
 * takes its snapshot from stateAt() and has static helpers for building hub words and truth
 * entries. Those helpers keep no state. The flight model is held by reference, and taking a
 * snapshot draws down its pack and its random numbers, so times must not run backwards.
 */
#include "ControllerEncoder.h"

#include "ArduPilotEncoder.h"
#include "BetaflightEncoder.h"
#include "FlightModel.h"
#include "InavEncoder.h"

#include <cmath>

namespace dtsim {

ControllerEncoder::ControllerEncoder(FlightModel &flight, const SenderSetup &setup, std::int64_t periodUs)
    : m_flight(flight), m_setup(setup), m_periodUs(periodUs)
{
}

// Sender::Frsky has no encoder and yields null, so the result has to be checked before use.
std::unique_ptr<ControllerEncoder> ControllerEncoder::create(FlightModel &flight, const SenderSetup &setup)
{
    switch (setup.sender) {
    case Sender::Betaflight:
        return std::make_unique<BetaflightEncoder>(flight, setup);
    case Sender::Inav:
        return std::make_unique<InavEncoder>(flight, setup);
    case Sender::ArduPilot:
        return std::make_unique<ArduPilotEncoder>(flight, setup);
    case Sender::Frsky:
        break;
    }
    return nullptr;
}

void ControllerEncoder::feed(std::int64_t nowUs, SensorHubStream &hub)
{
    while (nowUs >= m_nextUs) {
        // The cycle gets its scheduled time, not nowUs, so the samples don't depend on how often
        // feed() is called. With a period of 200000, a first call at 500000 sends the cycles for
        // 100000, 300000 and 500000. The period must be above zero for the loop to end.
        sendCycle(double(m_nextUs) / 1e6, m_nextUs, hub);
        m_nextUs += m_periodUs;
    }
}

ControllerState ControllerEncoder::stateAt(double t)
{
    // Two calls for the same t differ in their noise, so values that must agree have to come from
    // one state.
    ControllerState s = m_flight.controllerState(t);
    // Type 0 means no GPS at all, unlike 1, which is a GPS without a fix. The position fields stay
    // filled in.
    if (!m_setup.gps) {
        s.satellites = 0;
        s.fixType = 0;
    }
    // Zero stands for a capacity nobody set. fuelPercent() divides by it, so check it first.
    if (!m_setup.capacitySet)
        s.capacityMah = 0;
    return s;
}

void ControllerEncoder::coordinate(std::vector<SensorValue> &out, int wholeId, int fractionId,
                                   int hemisphereId, double degrees, char positive, char negative)
{
    // The sign travels in the letter alone: -37.625 gives 3737, 5000 and the negative letter, and
    // zero counts as positive.
    const double a = std::fabs(degrees);
    const int deg = int(a);
    const double minutes = (a - deg) * 60;
    const int wholeMinutes = int(minutes);
    out.push_back({wholeId, deg * 100 + wholeMinutes});
    out.push_back({fractionId, int((minutes - wholeMinutes) * 10000)});
    out.push_back({hemisphereId, degrees < 0 ? negative : positive});
}

void ControllerEncoder::fakePosition(std::vector<SensorValue> &out)
{
    coordinate(out, 0x13, 0x1B, 0x23, 1, 'N', 'S');
    coordinate(out, 0x12, 0x1A, 0x22, 1, 'E', 'W');
}

void ControllerEncoder::knots(std::vector<SensorValue> &out, double metresPerSecond)
{
    // cm/s x 1944 / 100000 is whole knots; the second word keeps the two
    // lowest digits of milliknots, not hundredths (Betaflight
    // src/main/telemetry/frsky_hub.c @301d01ab; iNav frsky_d.c @064a8eec).
    const long cms = std::lround(metresPerSecond * 100);
    // 20 m/s is 2000 cm/s, or 38880 milliknots: the words are 38 and 80.
    out.push_back({0x11, word(cms * 1944 / 100000)});
    out.push_back({0x19, word(cms * 1944 / 100 % 100)});
}

void ControllerEncoder::uptime(std::vector<SensorValue> &out, double seconds)
{
    // Not GPS time: the hour byte stays 0 and the minutes wrap at 60.
    const long s = long(seconds);
    // 3725 s is 62 min 5 s, sent as 2 << 8 and 5.
    out.push_back({0x17, word((s / 60 % 60) << 8)});
    out.push_back({0x18, word(s % 60)});
}

void ControllerEncoder::addTime(GroupTruth &truth, const ControllerState &s)
{
    truth.values.push_back({"t", s.t});
}

void ControllerEncoder::addStatus(GroupTruth &truth, const ControllerState &s)
{
    truth.values.insert(truth.values.end(), {{"mode", flightModeName(s.mode)},
                                             {"armed", s.armed ? 1.0 : 0.0},
                                             {"failsafe", s.failsafe ? 1.0 : 0.0},
                                             {"throttle", s.throttle},
                                             {"sats", double(s.satellites)},
                                             {"fix", double(s.fixType)},
                                             {"hdop", s.hdop},
                                             {"pdop", s.pdop},
                                             {"home", s.homeSet ? 1.0 : 0.0}});
}

void ControllerEncoder::addBattery(GroupTruth &truth, const ControllerState &s)
{
    // "cell" is the pack's average, not its weakest cell.
    truth.values.insert(truth.values.end(), {{"cell", s.cellVolts()},
                                             {"cells", double(s.cells)},
                                             {"pack", s.packVolts},
                                             {"current", s.current},
                                             {"drawn", s.drawnMah},
                                             {"capacity", s.capacityMah}});
}

void ControllerEncoder::addAltitude(GroupTruth &truth, const ControllerState &s)
{
    truth.values.insert(truth.values.end(), {{"alt", s.altitude}, {"heading", s.course}});
}

void ControllerEncoder::addPosition(GroupTruth &truth, const ControllerState &s, bool fake)
{
    // The coordinates are the state's own even when "fake" is 1; speed goes from m/s to km/h.
    truth.values.insert(truth.values.end(), {{"fake", fake ? 1.0 : 0.0},
                                             {"speed", s.speed * 3.6},
                                             {"course", s.course},
                                             {"gps_alt", s.gpsAltitude},
                                             {"lat", s.latitude},
                                             {"lon", s.longitude},
                                             {"home_dist", s.homeDistance}});
}

void ControllerEncoder::addUptime(GroupTruth &truth, const ControllerState &s)
{
    // Unlike the words from uptime(), this value doesn't wrap after an hour.
    truth.values.push_back({"uptime", s.uptime});
}

} // namespace dtsim
