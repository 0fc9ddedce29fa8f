#include "FlightModel.h"

#include <algorithm>
#include <cmath>

namespace dtsim {

namespace {

constexpr double Pi = 3.14159265358979323846;

// One flight cycle: ground, climb, cruise, descent, ground.
constexpr double CycleSeconds = 600;
constexpr double TakeOff = 20;
constexpr double ClimbEnd = 80;
constexpr double CruiseEnd = 480;
constexpr double Landing = 560;
constexpr double LapSeconds = 108; // five laps between take-off and landing
constexpr double CircuitRadius = 350;
constexpr double CruiseHeight = 120;
constexpr double GroundHeight = -1.5; // the barometer drifts below the launch level

constexpr double HomeLatitude = 55 + 45.2 / 60;
constexpr double HomeLongitude = 37 + 37.5 / 60;
constexpr double HomeElevation = 150;
constexpr double MetresPerDegree = 111320;
constexpr double KnotsPerMetreSecond = 1.943844;

// 14 June 2024, 11:58:40 at the simulator's start.
constexpr std::int64_t StartDay = 19888; // days since 1970-01-01
constexpr std::int64_t StartSecondOfDay = 11 * 3600 + 58 * 60 + 40;

int word(double v)
{
    return std::clamp(int(std::lround(v)), -32768, 32767);
}

// Whole and fraction words of a value with two decimals (metres, knots, degrees).
void twoPart(std::vector<SensorValue> &out, int wholeId, int fractionId, double v)
{
    const double whole = std::trunc(v);
    out.push_back({wholeId, word(whole)});
    out.push_back({fractionId, std::min(99, int(std::fabs(v - whole) * 100))});
}

// Degrees as ddmm.mmmm: the whole word ddmm, the fraction word mmmm.
void coordinate(std::vector<SensorValue> &out, int wholeId, int fractionId, double degrees)
{
    const double a = std::fabs(degrees);
    const int deg = int(a);
    const double minutes = (a - deg) * 60;
    const int wholeMinutes = int(minutes);
    out.push_back({wholeId, deg * 100 + wholeMinutes});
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
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (month <= 2)), month, day};
}

} // namespace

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
    const double p = phase(t);
    if (p < TakeOff || p >= Landing)
        return GroundHeight;
    if (p < ClimbEnd)
        return GroundHeight + (CruiseHeight - GroundHeight) * (p - TakeOff) / (ClimbEnd - TakeOff);
    if (p < CruiseEnd)
        return CruiseHeight + 15 * std::sin(2 * Pi * (p - ClimbEnd) / 90);
    return CruiseHeight + (GroundHeight - CruiseHeight) * (p - CruiseEnd) / (Landing - CruiseEnd);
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
    return std::clamp((phase(t) - TakeOff) / (Landing - TakeOff), 0.0, 1.0);
}

FlightModel::Position FlightModel::position(double t)
{
    if (!airborne(t))
        return {};
    // A circle through the launch point, centred east of it.
    const double theta = 2 * Pi * (phase(t) - TakeOff) / LapSeconds;
    Position p;
    p.east = CircuitRadius * (1 - std::cos(theta));
    p.north = CircuitRadius * std::sin(theta);
    p.course = std::fmod(theta * 180 / Pi, 360);
    p.speed = 2 * Pi * CircuitRadius / LapSeconds;
    return p;
}

std::vector<SensorValue> FlightModel::fastGroup(double t)
{
    const Position pos = position(t);
    const double thr = throttle(t);
    const double alt = altitude(t) + noise(0.3);
    const double turnG = pos.speed * pos.speed / CircuitRadius / 9.81;

    std::vector<SensorValue> out;
    out.push_back({0x24, word(-turnG * 1000 + noise(40))});
    out.push_back({0x25, word(noise(60) + (thr > 0.9 ? 80 : 0))});
    out.push_back({0x26, word(1000 + noise(80))});
    out.push_back({0x10, word(std::trunc(alt))});
    out.push_back({0x21, std::min(99, int(std::fabs(alt - std::trunc(alt)) * 100))});
    out.push_back({0x02, word(-8 - 0.0065 * alt + noise(0.6))});
    out.push_back({0x05, word(-6 + 31 * flightProgress(t) + noise(0.6))});
    out.push_back({0x03, airborne(t) ? word(23810 + 500 * thr + noise(30)) : 0});

    int current = 5; // 0.1 A steps
    if (airborne(t))
        current = thr > 0.9   ? 125 + m_random.between(0, 1)
                  : thr > 0.5 ? 93 + m_random.between(0, 1)
                              : 30 + m_random.between(-3, 3);
    out.push_back({0x28, current});
    out.push_back({0x04, word(100 - 90 * phase(t) / CycleSeconds)});
    return out;
}

std::vector<SensorValue> FlightModel::gpsGroup(double t)
{
    const Position pos = position(t);
    const double latitude = HomeLatitude + (pos.north + noise(0.8)) / MetresPerDegree;
    const double longitude =
        HomeLongitude + (pos.east + noise(0.8)) / (MetresPerDegree * std::cos(HomeLatitude * Pi / 180));

    std::vector<SensorValue> out;
    twoPart(out, 0x01, 0x09, HomeElevation + altitude(t) + noise(1.5));
    twoPart(out, 0x11, 0x19, std::max(0.0, pos.speed * KnotsPerMetreSecond + noise(0.4)));
    coordinate(out, 0x12, 0x1A, longitude);
    coordinate(out, 0x13, 0x1B, latitude);
    twoPart(out, 0x14, 0x1C, pos.course);
    out.push_back({0x22, 'E'});
    out.push_back({0x23, 'N'});
    return out;
}

std::vector<SensorValue> FlightModel::dateTimeGroup(double t)
{
    const std::int64_t seconds = StartSecondOfDay + std::int64_t(t);
    const CivilDate date = civilFromDays(StartDay + seconds / 86400);
    const int secondOfDay = int(seconds % 86400);
    const int hour = secondOfDay / 3600;
    const int minute = secondOfDay / 60 % 60;
    return {
        {0x15, date.day | date.month << 8},
        {0x16, date.year - 2000},
        {0x17, hour | minute << 8},
        {0x18, secondOfDay % 60},
    };
}

LinkValues FlightModel::link(double t)
{
    const Position pos = position(t);
    const double distance = std::hypot(pos.east, pos.north);
    const double progress = flightProgress(t);
    LinkValues v;
    // Battery and its second cell tap sag together, 31 steps apart.
    v.a1 = int(std::lround(100 - 14 * progress + noise(0.7)));
    v.a2 = v.a1 - 31 + m_random.between(-1, 0);
    v.rssiRx = std::clamp(int(std::lround(128 - distance / 8 + noise(2))), 0, 255);
    v.rssiTx = std::clamp(v.rssiRx - 3 + m_random.between(-2, 2), 0, 255);
    return v;
}

} // namespace dtsim
