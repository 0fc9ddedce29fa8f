/*
 * Simulates a straight walk from a fixed home point, as GPS sensor frames and falling signal
 * strengths. Both follow from distance, which depends on time alone; only the noise in link keeps
 * state between calls. gpsGroup sends the position as hub words and keeps the exact figures as the
 * truth.
 */
#include "WalkAway.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dtsim {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double HomeLatitude = 55 + 45.2 / 60;
constexpr double HomeLongitude = 37 + 37.5 / 60;
constexpr double HomeElevation = 150;
constexpr double MetresPerDegree = 111320;
constexpr double CourseDegrees = 45; // north-east
constexpr double KnotsPerMetreSecond = 1.943844;

// Degrees as the hub sends them: dddmm in one word, ten-thousandths of a minute in another.
void coordinate(std::vector<SensorValue> &out, int wholeId, int fractionId, double degrees)
{
    // The sign is lost here, so the caller must send the hemisphere letter.
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60;
    const int wholeMinutes = int(minutes);
    // Home's latitude, 55 degrees 45.2 minutes, gives 5545 here and about 2000 in the second word.
    out.push_back({wholeId, whole * 100 + wholeMinutes});
    out.push_back({fractionId, std::min(9999, int((minutes - wholeMinutes) * 10000))});
}

void twoPart(std::vector<SensorValue> &out, int wholeId, int fractionId, double v)
{
    const double whole = std::trunc(v);
    out.push_back({wholeId, int(whole)});
    // Hundredths, cut off rather than rounded; both parts carry the sign, so -1.5 gives -1 and
    // -50.
    out.push_back({fractionId, int(std::trunc((v - whole) * 100))});
}

} // namespace

double WalkAway::distance(double t)
{
    return std::max(0.0, t - StartSeconds) * MetresPerSecond;
}

SensorGroup WalkAway::gpsGroup(double t)
{
    const double d = distance(t);
    const double north = d * std::cos(CourseDegrees * Pi / 180);
    const double east = d * std::sin(CourseDegrees * Pi / 180);
    const double latitude = HomeLatitude + north / MetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude, to about 62.6 km at home.
    const double longitude = HomeLongitude + east / (MetresPerDegree * std::cos(HomeLatitude * Pi / 180));
    const double knots = t > StartSeconds ? MetresPerSecond * KnotsPerMetreSecond : 0;

    SensorGroup g;
    twoPart(g.frames, 0x01, 0x09, HomeElevation + 1);
    twoPart(g.frames, 0x11, 0x19, knots);
    coordinate(g.frames, 0x12, 0x1A, longitude);
    coordinate(g.frames, 0x13, 0x1B, latitude);
    twoPart(g.frames, 0x14, 0x1C, CourseDegrees);
    // Fixed letters suffice: home is north and east of zero and the walk leads north-east.
    g.frames.push_back({0x22, 'E'});
    g.frames.push_back({0x23, 'N'});
    g.truth = {"gps", {{"fix", 1}, {"lat", latitude}, {"lon", longitude}, {"distance", d}}};
    return g;
}

LinkValues WalkAway::link(double t, LinkValues values)
{
    const double d = distance(t);
    values.rssiTx = noisy(UplinkAtHome - d / MetresPerStep);
    values.rssiRx = noisy(DownlinkAtHome - d / MetresPerStep);
    return values;
}

int WalkAway::noisy(double mean)
{
    // Adds up to 2 either way; the clamp keeps a long walk from driving the value below zero and
    // out of its byte.
    return std::clamp(int(std::lround(mean + (m_random.unit() * 2 - 1) * 2)), 0, 255);
}

} // namespace dtsim
