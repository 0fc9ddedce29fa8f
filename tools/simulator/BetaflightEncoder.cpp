#include "BetaflightEncoder.h"

#include "SensorHubStream.h"

#include <algorithm>
#include <cmath>

namespace dtsim {

namespace {
constexpr std::int64_t CycleUs = 125000;
constexpr double BaroSettleSeconds = 5; // altitude reads 0 until then
} // namespace

BetaflightEncoder::BetaflightEncoder(FlightModel &flight, const SenderSetup &setup)
    : ControllerEncoder(flight, setup, CycleUs)
{
}

void BetaflightEncoder::sendCycle(double t, std::int64_t dueUs, SensorHubStream &hub)
{
    ++m_cycle;
    const ControllerState s = stateAt(t);
    SensorGroup g;
    g.truth.group = "cycle";
    addTime(g.truth, s);

    accelerometer(g.frames, s);
    // A 10 cm/s deadband, the rest reduced toward zero.
    const long cms = std::lround(s.vario * 100);
    const long vario = std::abs(cms) < 10 ? 0 : cms - (cms > 0 ? 10 : -10);
    g.frames.push_back({0x30, word(vario)});
    g.truth.values.push_back({"vario", s.vario});

    if (m_cycle % 4 == 0) {
        altitude(g.frames, s);
        g.frames.push_back({0x14, word(long(s.course) % 360)});
        g.frames.push_back({0x1C, 0});
        addAltitude(g.truth, s);
    }
    if (m_cycle % 8 == 0) {
        temperatureAndRpm(g.frames, g.truth, s);
        battery(g.frames, s);
        if (setup().gps)
            gps(g.frames, s);
        else
            fakePosition(g.frames); // with a magnetometer only
        addStatus(g.truth, s);
        addBattery(g.truth, s);
        addPosition(g.truth, s, !setup().gps);
    }
    if (m_cycle == 40) {
        uptime(g.frames, s.uptime);
        addUptime(g.truth, s);
        m_cycle = 0;
    }
    hub.sendGroup(g, dueUs);
}

void BetaflightEncoder::accelerometer(std::vector<SensorValue> &out, const ControllerState &s) const
{
    // The reading in g is cut to a whole number before it is scaled to milli-g.
    for (int i = 0; i < 3; ++i)
        out.push_back({0x24 + i, word(long(std::trunc(s.accel[std::size_t(i)])) * 1000)});
}

void BetaflightEncoder::altitude(std::vector<SensorValue> &out, const ControllerState &s) const
{
    // Both words carry the sign: -1.50 m is -1 and -50.
    const long cm = s.uptime < BaroSettleSeconds ? 0 : std::lround(s.altitude * 100);
    out.push_back({0x10, word(cm / 100)});
    out.push_back({0x21, word(cm % 100)});
}

void BetaflightEncoder::temperatureAndRpm(std::vector<SensorValue> &out, GroupTruth &truth,
                                          const ControllerState &s) const
{
    double temperature = 0;
    double rpm = 0;
    int rpmWord = 0;
    if (setup().escSensor) {
        // The hottest ESC, and the motors' mean rpm in tens.
        temperature = 35 + 25 * s.throttle;
        rpm = s.armed ? 3000 + 18000 * s.throttle : 0;
        rpmWord = int(std::lround(rpm / 10));
    } else {
        // Baro temperature; "rpm" is the throttle command (1000-2000) / 5 when
        // armed and the battery capacity / 5 when not.
        temperature = 24 - 0.0065 * s.altitude;
        rpmWord = s.armed ? int((1000 + std::lround(1000 * s.throttle)) / 5) : int(s.capacityMah) / 5;
    }
    out.push_back({0x02, word(long(temperature))});
    out.push_back({0x03, rpmWord});
    truth.values.push_back({"temp1", temperature});
    if (setup().escSensor)
        truth.values.push_back({"rpm", rpm});
}

void BetaflightEncoder::battery(std::vector<SensorValue> &out, const ControllerState &s)
{
    const long centivolts = std::lround(s.packVolts * 100);
    const int n = s.cells;

    // Each index carries the same average cell, computed as if the pack were
    // in 0.1 V: ten times the 2 mV unit, and cut to the field's 12 bits.
    const long cv = (centivolts * 100 + n) / (2 * n);
    out.push_back({0x06, word(m_cellIndex << 4 | (cv & 0xFF) << 8 | (cv & 0xF00) >> 8)});
    m_cellIndex = (m_cellIndex + 1) % n;

    // The VFAS pair at the default low precision: 0.1 V times 110 / 21, which
    // the integer division makes 5.
    const long legacy = (centivolts + 5) / 10;
    const long x = legacy * (110 / 21);
    out.push_back({0x3A, word(x / 100)});
    out.push_back({0x3B, word((x % 100 + 5) / 10)});

    out.push_back({0x28, word(std::lround(s.current * 100) / 10)});
    // Percent left with a capacity set, mAh drawn without.
    const long fuel = s.capacityMah > 0 ? std::clamp(long(s.fuelPercent()), 0L, 100L) : long(s.drawnMah);
    out.push_back({0x04, word(std::clamp(fuel, 0L, 65535L))});
}

void BetaflightEncoder::gps(std::vector<SensorValue> &out, const ControllerState &s)
{
    if (s.gpsFix()) {
        knots(out, s.speed);
        m_everFixed = true;
        m_lastLatitude = s.latitude;
        m_lastLongitude = s.longitude;
    }
    const long cm = s.gpsFix() ? std::lround(s.gpsAltitude * 100) : 0;
    out.push_back({0x01, word(cm / 100)});
    out.push_back({0x09, word(cm % 100)});
    // Satellites, but PDOP x 100 on two of every five sends while PDOP is above 3.
    const long pdop = std::lround(s.pdop * 100);
    out.push_back({0x05, word(pdop > 300 && m_cycle % 16 < 8 ? std::min(pdop, 9999L) : s.satellites)});
    // Before the first fix the configured default position (0, 0); after it
    // the last fix, even while the fix is lost.
    coordinate(out, 0x13, 0x1B, 0x23, m_everFixed ? m_lastLatitude : 0, 'N', 'S');
    coordinate(out, 0x12, 0x1A, 0x22, m_everFixed ? m_lastLongitude : 0, 'E', 'W');
}

} // namespace dtsim
