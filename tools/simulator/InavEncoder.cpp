/*
 * Encodes the simulated flight as hub sensor frames, in a cycle of 40 steps that m_cycle counts.
 * Each sendCycle call takes one state, puts it into a fast group and, on some steps, into
 * altitude, slow and uptime groups as well, all queued with the same due time. Each group carries
 * the real quantities beside its encoded frames. The step count and the last GPS position are kept
 * between calls.
 */
#include "InavEncoder.h"

#include "SensorHubStream.h"

#include <algorithm>
#include <cmath>

namespace dtsim {

namespace {
constexpr std::int64_t CycleUs = 125000;
constexpr double AltitudeFromSeconds = 5; // no altitude frames before
} // namespace

InavEncoder::InavEncoder(FlightModel &flight, const SenderSetup &setup)
    : ControllerEncoder(flight, setup, CycleUs)
{
}

// Armed in altitude hold gives 1 + 4 + 10 + 200 = 215; an armed return home in failsafe gives 1 +
// 4 + 10 + 1000 + 40000 = 41015.
int InavEncoder::modeDigits(const ControllerState &s)
{
    // Ones: 1 ready, 2 arming blocked, +4 armed; tens 10 angle; hundreds 200
    // altitude hold; thousands 1000 return home; 40000 failsafe. Navigation
    // modes fly in angle mode, so its 10 stays.
    int v = (s.armingBlocked ? 2 : 1) + (s.armed ? 4 : 0) + 10;
    if (s.mode == FlightMode::AltHold)
        v += 200;
    if (s.mode == FlightMode::ReturnHome)
        v += 1000;
    if (s.failsafe)
        v += 40000;
    return v;
}

int InavEncoder::gpsState(const ControllerState &s)
{
    // Satellites, 100 x an HDOP grade (9 best, 0 above 5.00), 1000 fix, 2000 home set.
    const long hdop = std::lround(s.hdop * 100);
    // The integer division makes steps of 0.50: an HDOP of 1.20 is 120, (120 - 51) / 50 = 1, so
    // grade 8.
    const int grade = 9 - int(std::clamp((hdop - 51) / 50, 0L, 9L));
    // The cap at 99 keeps the satellites out of the grade's digit.
    return std::min(s.satellites, 99) + 100 * grade + (s.gpsFix() ? 1000 : 0) + (s.homeSet ? 2000 : 0);
}

void InavEncoder::sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub)
{
    // Counted before the tests, so the first call is step 1 and sends the fast group alone, while
    // step 40 sends all four.
    ++m_cycle;
    const ControllerState s = stateAt(t);

    SensorGroup fast;
    fast.truth.group = "fast";
    addTime(fast.truth, s);
    for (int i = 0; i < 3; ++i)
        fast.frames.push_back({0x24 + i, word(std::lround(s.accel[std::size_t(i)] * 1000))});
    fast.frames.push_back({0x30, word(std::lround(s.vario * 100))});
    fast.truth.values.push_back({"vario", s.vario});
    hub.sendGroup(fast, dueUs);

    if (m_cycle % 4 == 0) {
        SensorGroup g;
        g.truth.group = "alt";
        addTime(g.truth, s);
        if (s.uptime > AltitudeFromSeconds) {
            // The sign only in the whole metres.
            const long cm = std::lround(s.altitude * 100);
            g.frames.push_back({0x10, word(cm / 100)});
            g.frames.push_back({0x21, word(std::abs(cm % 100))});
        }
        g.frames.push_back({0x14, word(long(s.course) % 360)});
        g.frames.push_back({0x1C, 0});
        addAltitude(g.truth, s);
        hub.sendGroup(g, dueUs);
    }
    if (m_cycle % 8 == 0)
        hub.sendGroup(slowGroup(s), dueUs);
    if (m_cycle == 40) {
        SensorGroup g;
        g.truth.group = "uptime";
        addTime(g.truth, s);
        uptime(g.frames, s.uptime);
        addUptime(g.truth, s);
        hub.sendGroup(g, dueUs);
        m_cycle = 0;
    }
}

SensorGroup InavEncoder::slowGroup(const ControllerState &s)
{
    SensorGroup g;
    g.truth.group = "slow";
    addTime(g.truth, s);
    g.frames.push_back({0x02, word(modeDigits(s))});
    // Throttle percent / 5 when armed, the capacity / 5 when not.
    g.frames.push_back({0x03, s.armed ? int(std::lround(100 * s.throttle)) / 5 : int(s.capacityMah) / 5});
    battery(g.frames, s);
    if (setup().gps)
        gps(g.frames, s);
    else
        fakePosition(g.frames);
    addStatus(g.truth, s);
    addBattery(g.truth, s);
    addPosition(g.truth, s, !setup().gps);
    return g;
}

void InavEncoder::battery(std::vector<SensorValue> &out, const ControllerState &s) const
{
    const long centivolts = std::lround(s.packVolts * 100);
    // One average cell, at index 0, in the right 2 mV unit.
    const long cv = centivolts * 10 / (s.cells * 2);
    // For 11.10 V and 3 cells cv is 11100 / 6 = 1850, or 0x73A, sent as 0x3A07: low byte on top,
    // high four bits at the bottom, the index bits between them zero.
    out.push_back({0x06, word((cv & 0xFF) << 8 | (cv & 0xF00) >> 8)});
    // VFAS pair: 0.01 V x 11 / 21, which the radio's 21 / 11 undoes.
    const long x = centivolts * 11 / 21;
    // 11.10 V gives x = 12210 / 21 = 581, sent as 5 and (81 + 5) / 10 = 8.
    out.push_back({0x3A, word(x / 100)});
    out.push_back({0x3B, word((x % 100 + 5) / 10)});
    out.push_back({0x28, word(std::lround(s.current * 100) / 10)});
    const long fuel = s.capacityMah > 0 ? std::clamp(long(s.fuelPercent()), 0L, 100L) : long(s.drawnMah);
    out.push_back({0x04, word(fuel)});
}

void InavEncoder::gps(std::vector<SensorValue> &out, const ControllerState &s)
{
    // After a lost fix the last known position is still sent, and 0 before the first fix; speed
    // and home distance go out only with a fix.
    if (s.gpsFix()) {
        knots(out, s.speed);
        out.push_back({0x07, word(std::lround(s.homeDistance))});
        m_everFixed = true;
        m_lastLatitude = s.latitude;
        m_lastLongitude = s.longitude;
    }
    out.push_back({0x01, s.gpsFix() ? word(std::lround(s.gpsAltitude * 100) / 100) : 0});
    out.push_back({0x09, 0});
    out.push_back({0x05, word(gpsState(s))});
    coordinate(out, 0x13, 0x1B, 0x23, m_everFixed ? m_lastLatitude : 0, 'N', 'S');
    coordinate(out, 0x12, 0x1A, 0x22, m_everFixed ? m_lastLongitude : 0, 'E', 'W');
}

} // namespace dtsim
