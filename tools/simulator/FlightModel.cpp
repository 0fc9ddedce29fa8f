/*
 * Works out the flight from fixed functions of time within a repeating cycle, then adds noise and
 * encodes the samples as hub words with their truth beside them. fastGroup() and controllerState()
 * also integrate the battery charge, so they need times in order, and batteryGroup() sees the
 * charge and current the last of them left. All noise comes from one generator: adding, removing
 * or reordering a draw changes the values that follow it for the same seed.
 */
#include "FlightModel.h"

#include <algorithm>
#include <cmath>

namespace dtsim {

namespace {

constexpr double Pi = 3.14159265358979323846;

// One flight cycle: ground, climb, cruise, descent, ground.
constexpr double CycleSeconds = 600;
// Seconds into the cycle. These must stay in rising order and below CycleSeconds, because the
// phase tests below rely on it and phase() never reaches the cycle's length.
constexpr double TakeOff = 20;
constexpr double ClimbEnd = 80;
constexpr double CruiseEnd = 480;
constexpr double Landing = 560;
// (560 - 20) / 108 is exactly 5, so the circle closes at the launch point just as position() goes
// back to zero. A lap time that doesn't divide the flight evenly would make the model jump at
// landing.
constexpr double LapSeconds = 108; // five laps between take-off and landing
constexpr double CircuitRadius = 350;
constexpr double CruiseHeight = 120;
constexpr double GroundHeight = -1.5; // the barometer drifts below the launch level

constexpr double HomeLatitude = 55 + 45.2 / 60;
constexpr double HomeLongitude = 37 + 37.5 / 60;
constexpr double HomeElevation = 150;
constexpr double MetresPerDegree = 111320;
constexpr double KnotsPerMetreSecond = 1.943844;
constexpr double KmhPerKnot = 1.852;

// The GPS: no fix until a few seconds after power-up, and a fix lost and
// regained in every cruise.
constexpr double GpsColdStartSeconds = 4;
constexpr double GpsLostFrom = 300;
constexpr double GpsLostUntil = 330;

// The pilot's plan, in seconds of each flight cycle.
constexpr double ArmingAllowed = 10; // sensors calibrated
constexpr double Arm = 18;
constexpr double Disarm = 565;
constexpr double AltHoldFrom = 80;
constexpr double FailsafeFrom = 360;
constexpr double FailsafeUntil = 380;
// This is 40 s before the descent starts, so the end of the cruise is already flown in return-home
// mode.
constexpr double ReturnFrom = 440;

// Satellites thin out before the fix goes at GpsLostFrom.
constexpr double FewSatellitesFrom = 255;
// Seen by the controller alone: gpsFix() tests the lost window but not this one, so gpsGroup()
// still sends a position while the controller reports a 2D fix.
constexpr double TwoDimensionalFrom = 285;

// A 4S pack (2200 mAh unless set), changed on the ground before every take-off.
constexpr std::array<double, FlightModel::Cells> CellOffset{0.0, -0.006, 0.004, -0.018};
constexpr std::array<double, FlightModel::Cells> CellOhms{0.012, 0.012, 0.013, 0.016};
// What the FAS sends is the pack voltage times 110/210 (its divider).
constexpr double FasScale = 110.0 / 210.0;

// 14 June 2024, 11:58:40 at the simulator's start.
constexpr std::int64_t StartDay = 19888; // days since 1970-01-01
constexpr std::int64_t StartSecondOfDay = 11 * 3600 + 58 * 60 + 40;

// Rounds and clamps to the signed 16-bit range, so an outsized value sticks at the limit instead
// of wrapping to the other sign.
int word(double v)
{
    return std::clamp(int(std::lround(v)), -32768, 32767);
}

// Whole and hundredths words of a value, both cut toward zero so that the
// hundredths carry the sign of a value between -1 and 0.
void twoPart(std::vector<SensorValue> &out, int wholeId, int fractionId, double v)
{
    // -1.5 becomes -1 and -50, while -0.5 becomes 0 and -50.
    const double whole = std::trunc(v);
    out.push_back({wholeId, word(whole)});
    out.push_back({fractionId, std::clamp(int(std::trunc((v - whole) * 100)), -99, 99)});
}

// A word from its first (low) and second (high) byte on the wire.
int bytesWord(int first, int second)
{
    // A high byte of 0x80 or more makes the word negative: 0x37 then 0xBD is 0xBD37, or -17097.
    return std::int16_t(std::uint16_t(first | second << 8));
}

// Open-circuit voltage of a cell at a remaining charge (0 to 1).
double restingVolts(double remaining)
{
    static constexpr std::array<std::array<double, 2>, 6> Curve{
        {{0.0, 3.30}, {0.1, 3.60}, {0.2, 3.70}, {0.5, 3.82}, {0.8, 3.98}, {1.0, 4.18}}};
    // Keeps an overdrawn pack at the curve's lowest point instead of extrapolating below it.
    remaining = std::clamp(remaining, 0.0, 1.0);
    for (std::size_t i = 1; i < Curve.size(); ++i) {
        if (remaining <= Curve[i][0]) {
            // Straight line between neighbouring points: 0.35 lies halfway from 0.2 to 0.5, which
            // gives 3.76 V.
            const double f = (remaining - Curve[i - 1][0]) / (Curve[i][0] - Curve[i - 1][0]);
            return Curve[i - 1][1] + f * (Curve[i][1] - Curve[i - 1][1]);
        }
    }
    return Curve.back()[1];
}

// Degrees as ddmm.mmmm: the whole word ddmm, the fraction word mmmm.
void coordinate(std::vector<SensorValue> &out, int wholeId, int fractionId, double degrees)
{
    // The sign is dropped here, and gpsGroup() sends fixed hemisphere letters to match a home in
    // the north-east.
    const double a = std::fabs(degrees);
    const int deg = int(a);
    const double minutes = (a - deg) * 60;
    const int wholeMinutes = int(minutes);
    out.push_back({wholeId, deg * 100 + wholeMinutes});
    // The cap keeps the fraction within four digits should the floating-point product come out at
    // 10000.
    out.push_back({fractionId, std::min(9999, int((minutes - wholeMinutes) * 10000))});
}

struct CivilDate
{
    int year;
    int month;
    int day;
};

// Gregorian date of a day count since 1970-01-01.
CivilDate civilFromDays(std::int64_t z)
{
    // Moves day zero to 1 March of year 0, so a leap day falls at the end of its year. Day 19888
    // becomes 739356.
    z += 719468;
    // 400 Gregorian years are 146097 days. The adjustment makes the division round down for
    // negative counts too. 739356 gives era 5, with 8871 days left over.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365: 8871 gives year 24 of the era, and the next
    // line gives day 105 of that year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counted from March, five months in a row have 153 days. Day 105 gives month index 3, then
    // day 14 and month 6.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the shifted year, so they belong to the next calendar year. The
    // example ends as 14 June 2024.
    return {int(yoe + era * 400 + (month <= 2)), month, day};
}

} // namespace

FlightModel::FlightPlan FlightModel::flightPlan(int n)
{
    // Flight 1 arms at 618 s, takes off at 620, lands at 1160 and disarms at 1165.
    const double start = n * CycleSeconds;
    return {start + Arm, start + TakeOff, start + Landing, start + Disarm};
}

double FlightModel::cycleSeconds()
{
    return CycleSeconds;
}

double FlightModel::phase(double t)
{
    return std::fmod(t, CycleSeconds);
}

bool FlightModel::airborne(double t)
{
    const double p = phase(t);
    return p >= TakeOff && p < Landing;
}

double FlightModel::altitude(double t)
{
    // Windows include their start and exclude their end, as in airborne(). Halfway through the
    // climb, at 50 s, the height is -1.5 + 121.5 / 2 = 59.25 m.
    const double p = phase(t);
    if (p < TakeOff || p >= Landing)
        return GroundHeight;
    if (p < ClimbEnd)
        return GroundHeight + (CruiseHeight - GroundHeight) * (p - TakeOff) / (ClimbEnd - TakeOff);
    if (p < CruiseEnd)
        return CruiseHeight + 15 * std::sin(2 * Pi * (p - ClimbEnd) / 90);
    return CruiseHeight + (GroundHeight - CruiseHeight) * (p - CruiseEnd) / (Landing - CruiseEnd);
}

double FlightModel::climbRate(double t)
{
    // The derivative of altitude(), piece by piece, so a change to one needs the same change in
    // the other. The climb is 121.5 m in 60 s, or 2.025 m/s.
    const double p = phase(t);
    if (p < TakeOff || p >= Landing)
        return 0;
    if (p < ClimbEnd)
        return (CruiseHeight - GroundHeight) / (ClimbEnd - TakeOff);
    if (p < CruiseEnd)
        return 15 * 2 * Pi / 90 * std::cos(2 * Pi * (p - ClimbEnd) / 90);
    return (GroundHeight - CruiseHeight) / (Landing - CruiseEnd);
}

bool FlightModel::gpsFix(double t)
{
    const double p = phase(t);
    // The cold start is tested against t, not the phase, so it happens once and not in later
    // cycles.
    return t >= GpsColdStartSeconds && !(p >= GpsLostFrom && p < GpsLostUntil);
}

double FlightModel::throttle(double t)
{
    const double p = phase(t);
    if (!airborne(t))
        return 0;
    if (p < ClimbEnd)
        return 1;
    if (p < CruiseEnd)
        return 0.6;
    return 0.2;
}

double FlightModel::flightProgress(double t)
{
    // Stays 0 until take-off and 1 from landing to the end of the cycle; 290 s gives 0.5.
    return std::clamp((phase(t) - TakeOff) / (Landing - TakeOff), 0.0, 1.0);
}

FlightModel::Position FlightModel::position(double t)
{
    if (!airborne(t))
        return {};
    // A circle through the launch point, centred east of it.
    const double theta = 2 * Pi * (phase(t) - TakeOff) / LapSeconds;
    Position p;
    // The lap runs clockwise and starts northward, so theta in degrees is also the course. A
    // quarter lap, 27 s in, puts the model 350 m east and 350 m north, heading 90.
    p.east = CircuitRadius * (1 - std::cos(theta));
    p.north = CircuitRadius * std::sin(theta);
    p.course = std::fmod(theta * 180 / Pi, 360);
    p.speed = 2 * Pi * CircuitRadius / LapSeconds;
    return p;
}

int FlightModel::drawCurrent(double t)
{
    const double thr = throttle(t);
    if (!airborne(t))
        return 5; // 0.1 A steps
    // Tenths of an ampere. The thresholds fall between the three throttle settings 1, 0.6 and 0.2,
    // so new settings must keep to their side of them.
    return thr > 0.9   ? 125 + m_random.between(0, 1)
           : thr > 0.5 ? 93 + m_random.between(0, 1)
                       : 30 + m_random.between(-3, 3);
}

// Charge drawn since the last sample, the last current holding until now.
void FlightModel::drawCharge(double t)
{
    const std::int64_t cycle = std::int64_t(t / CycleSeconds);
    // A negative m_lastFastT means no sample yet, so there is no interval to charge for.
    if (m_lastFastT >= 0) {
        // Ampere-seconds divided by 3.6 are mAh: 9.3 A for 0.2 s adds about 0.52.
        const double mah = m_currentA * (t - m_lastFastT) / 3.6;
        m_chargeMah += mah;
        m_packChargeMah += mah;
    }
    // The new pack starts at zero after the last interval was added, so that interval counts in
    // the running total but not against the fresh pack. The change falls at the start of a cycle,
    // 20 s before take-off.
    if (cycle != m_packCycle) {
        m_packCycle = cycle;
        m_packChargeMah = 0;
    }
    m_lastFastT = t;
}

double FlightModel::cellVolts(int cell) const
{
    const auto i = std::size_t(cell);
    // Resting voltage less the drop over the cell's resistance. A full last cell at 12.5 A gives
    // 4.18 - 0.018 - 0.2 = 3.962 V.
    return restingVolts(1 - m_packChargeMah / m_packMah) + CellOffset[i] - m_currentA * CellOhms[i];
}

SensorGroup FlightModel::fastGroup(double t)
{
    const Position pos = position(t);
    const double thr = throttle(t);
    const double alt = altitude(t) + noise(0.3);
    const double vario = climbRate(t) + noise(0.05);
    const double turnG = pos.speed * pos.speed / CircuitRadius / 9.81;
    // Must run before m_currentA is replaced, since the interval just ended is charged at the
    // previous current.
    drawCharge(t);
    const double chargeMah = m_chargeMah;
    const int current = drawCurrent(t);
    m_currentA = current / 10.0;

    SensorGroup g;
    std::vector<SensorValue> &out = g.frames;
    out.push_back({0x24, word(-turnG * 1000 + noise(40))});
    out.push_back({0x25, word(noise(60) + (thr > 0.9 ? 80 : 0))});
    out.push_back({0x26, word(1000 + noise(80))});
    twoPart(out, 0x10, 0x21, alt);
    out.push_back({0x30, word(vario * 100)});
    // The same draws of noise either way, so the other values stay the same.
    const double ground = m_edgeValues ? -8 : 21;
    const double motor = m_edgeValues ? -6 : 24;
    out.push_back({0x02, word(ground - 0.0065 * alt + noise(0.6))});
    // The motor warms by 31 degrees between take-off and landing and holds that until the cycle
    // ends.
    out.push_back({0x05, word(motor + 31 * flightProgress(t) + noise(0.6))});

    // Counts a second, 60 to the rev/min (the window's default multiplier).
    const auto rpmWord = [&] {
        return m_edgeValues ? word(23810 + 500 * thr + noise(30)) : word(95 + 105 * thr + noise(30) / 10);
    };
    // On the ground rpmWord isn't called, so no noise is drawn for it.
    out.push_back({0x03, airborne(t) ? rpmWord() : 0});
    out.push_back({0x28, current});

    g.truth.group = "fast";
    g.truth.values = {{"alt", alt},
                      {"vario", vario},
                      {"current", m_currentA},
                      {"charge", chargeMah},
                      {"drawn", m_packChargeMah},
                      {"capacity", m_packMah},
                      {"airborne", airborne(t) ? 1.0 : 0.0}};
    return g;
}

SensorGroup FlightModel::gpsGroup(double t)
{
    SensorGroup g;
    std::vector<SensorValue> &out = g.frames;
    g.truth.group = "gps";
    if (!gpsFix(t)) {
        // Without a fix the GPS sends a zero position and nothing else.
        coordinate(out, 0x12, 0x1A, 0);
        coordinate(out, 0x13, 0x1B, 0);
        out.push_back({0x22, 'E'});
        out.push_back({0x23, 'N'});
        g.truth.values = {{"fix", 0}};
        return g;
    }

    const Position pos = position(t);
    const double north = pos.north + noise(0.8);
    const double east = pos.east + noise(0.8);
    const double latitude = HomeLatitude + north / MetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude, to about 62.6 km here.
    const double longitude = HomeLongitude + east / (MetresPerDegree * std::cos(HomeLatitude * Pi / 180));
    const double gpsAltitude = HomeElevation + altitude(t) + noise(1.5);
    // Noise around a standstill would otherwise give negative speeds.
    const double knots = std::max(0.0, pos.speed * KnotsPerMetreSecond + noise(0.4));

    twoPart(out, 0x01, 0x09, gpsAltitude);
    twoPart(out, 0x11, 0x19, knots);
    coordinate(out, 0x12, 0x1A, longitude);
    coordinate(out, 0x13, 0x1B, latitude);
    twoPart(out, 0x14, 0x1C, pos.course);
    out.push_back({0x22, 'E'});
    out.push_back({0x23, 'N'});

    g.truth.values = {{"fix", 1},
                      {"lat", latitude},
                      {"lon", longitude},
                      {"gps_alt", gpsAltitude},
                      {"speed", knots * KmhPerKnot},
                      {"course", pos.course},
                      {"north", north},
                      {"east", east}};
    return g;
}

SensorGroup FlightModel::batteryGroup(double t)
{
    // Cells take turns, the index in the first byte's high half.
    const int cell = m_nextCell;
    m_nextCell = (m_nextCell + 1) % Cells;
    const double cellSent = cellVolts(cell) + noise(0.002);
    // Steps of 2 mV in 12 bits: 3.962 V is 1981, or 0x7BD.
    const int steps = std::clamp(int(std::lround(cellSent * 500)), 1, 0xFFF);

    double pack = noise(0.02);
    // Sums the cells without the noise of the one sent, so "pack" need not match the cell values
    // added up.
    for (int i = 0; i < Cells; ++i)
        pack += cellVolts(i);
    const double fas = pack * FasScale;
    const double whole = std::trunc(fas);

    SensorGroup g;
    // Cell 3 at 0x7BD puts 0x37 and 0xBD on the wire. A pack of 16.8 V scales to 8.8 and goes out
    // as 8 and 8. The fuel word follows the cycle time, from 100 towards 10, not the charge drawn.
    g.frames = {{0x06, bytesWord(cell << 4 | steps >> 8, steps & 0xFF)},
                {0x04, word(100 - 90 * phase(t) / CycleSeconds)},
                {0x3A, int(whole)},
                {0x3B, int(std::lround((fas - whole) * 10))}};
    g.truth = {"battery", {{"cell" + std::to_string(cell), cellSent}, {"pack", pack}}};
    return g;
}

SensorGroup FlightModel::dateTimeGroup(double t)
{
    const std::int64_t seconds = StartSecondOfDay + std::int64_t(t);
    // Whole days past midnight carry into the date: the clock reads 12:00:00 at 80 s, and the date
    // changes at 43280 s.
    const CivilDate date = civilFromDays(StartDay + seconds / 86400);
    const int secondOfDay = int(seconds % 86400);
    const int hour = secondOfDay / 3600;
    const int minute = secondOfDay / 60 % 60;
    SensorGroup g;
    // The first of each pair is the low byte: 14 June is 14 | 6 << 8, and 11:58 is 11 | 58 << 8.
    g.frames = {
        {0x15, date.day | date.month << 8},
        {0x16, date.year - 2000},
        {0x17, hour | minute << 8},
        {0x18, secondOfDay % 60},
    };
    g.truth = {"datetime", {{"utc", double(StartDay * 86400 + seconds)}}};
    return g;
}

void FlightModel::planOf(double t, ControllerState &s)
{
    const double p = phase(t);
    s.armed = p >= Arm && p < Disarm;
    s.armingBlocked = !s.armed && (p < ArmingAllowed || t < GpsColdStartSeconds);
    // Tested against t, so home stays set on the ground between later flights.
    s.homeSet = t >= Arm;
    s.failsafe = p >= FailsafeFrom && p < FailsafeUntil;
    // The failsafe comes first because it lies inside the altitude-hold window: at 370 s the mode
    // is return home, and at 380 s it goes back to altitude hold.
    if (s.failsafe || (p >= ReturnFrom && p < Landing))
        s.mode = FlightMode::ReturnHome;
    else if (p >= AltHoldFrom && p < Landing)
        s.mode = FlightMode::AltHold;
    else
        s.mode = FlightMode::Angle;
}

void FlightModel::satellitesOf(double t, ControllerState &s)
{
    const double p = phase(t);
    if (t < GpsColdStartSeconds) {
        s.satellites = 0;
        s.fixType = 1;
        s.hdop = 99.99;
        s.pdop = 99.99;
    } else if (p >= GpsLostFrom && p < GpsLostUntil) {
        s.satellites = 3;
        s.fixType = 1;
        s.hdop = 12.5;
        s.pdop = 15.2;
    } else if (p >= TwoDimensionalFrom && p < GpsLostFrom) {
        s.satellites = 4;
        s.fixType = 2;
        s.hdop = 4.3;
        s.pdop = 6.2;
    } else if (p >= FewSatellitesFrom && p < GpsLostFrom) {
        s.satellites = 6;
        s.fixType = 3;
        s.hdop = 2.2;
        s.pdop = 3.4;
    } else {
        // Swings between 10 and 14 over 150 s. At phase 0 it is 12, which gives an hdop of 0.9 and
        // a pdop of 1.35.
        s.satellites = 10 + int(std::floor(2 * (1 + std::sin(2 * Pi * p / 150))));
        s.fixType = 3;
        s.hdop = 0.7 + 0.1 * (14 - s.satellites);
        s.pdop = 1.5 * s.hdop;
    }
}

ControllerState FlightModel::controllerState(double t)
{
    ControllerState s;
    s.t = t;
    s.uptime = t; // the controller boots with the simulator
    planOf(t, s);
    s.throttle = throttle(t);
    satellitesOf(t, s);

    const Position pos = position(t);
    s.altitude = altitude(t) + noise(0.3);
    s.vario = climbRate(t) + noise(0.05);
    s.speed = airborne(t) ? std::max(0.0, pos.speed + noise(0.2)) : 0;
    s.course = pos.course;
    const double north = pos.north + noise(0.8);
    const double east = pos.east + noise(0.8);
    s.latitude = HomeLatitude + north / MetresPerDegree;
    s.longitude = HomeLongitude + east / (MetresPerDegree * std::cos(HomeLatitude * Pi / 180));
    s.gpsAltitude = HomeElevation + altitude(t) + noise(1.5);
    s.homeDistance = std::hypot(north, east);
    const double turnG = pos.speed * pos.speed / CircuitRadius / 9.81;
    // In a level turn the load is the root of 1 plus the sideways g squared: about 0.12 g sideways
    // gives 1.007 g. The braces evaluate left to right, so the noise draws keep a fixed order.
    s.accel = {-turnG + noise(0.04), noise(0.06), std::sqrt(1 + turnG * turnG) + noise(0.08)};

    // Charge first, then the new current, as in fastGroup(); the pack sum below then sags with the
    // current reported beside it.
    drawCharge(t);
    m_currentA = drawCurrent(t) / 10.0;
    s.current = m_currentA;
    s.drawnMah = m_packChargeMah;
    s.capacityMah = m_packMah;
    s.cells = Cells;
    s.packVolts = noise(0.02);
    for (int i = 0; i < Cells; ++i)
        s.packVolts += cellVolts(i);
    return s;
}

LinkValues FlightModel::link(double t)
{
    const Position pos = position(t);
    const double distance = std::hypot(pos.east, pos.north);
    const double progress = flightProgress(t);
    LinkValues v;
    // Battery and its second cell tap sag together, 31 steps apart.
    v.a1 = int(std::lround(100 - 14 * progress + noise(0.7)));
    // Built on the A1 just drawn, noise included, so the two stay 31 or 32 steps apart.
    v.a2 = v.a1 - 31 + m_random.between(-1, 0);
    // 128 at the launch point, falling to about 40 at the far side of the circle, 700 m away.
    // Height doesn't count towards the distance.
    v.rssiRx = std::clamp(int(std::lround(128 - distance / 8 + noise(2))), 0, 255);
    v.rssiTx = std::clamp(v.rssiRx - 3 + m_random.between(-2, 2), 0, 255);
    return v;
}

} // namespace dtsim
