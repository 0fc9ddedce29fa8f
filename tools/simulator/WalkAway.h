#pragma once

#include "Random.h"
#include "SensorValue.h"

#include <cstdint>

namespace dtsim {

// A range check on foot: after the GPS has its fix, the model is carried
// away from home in a straight line at walking pace, and both signal
// strengths fall with the distance, the downlink a little sooner. Only the
// position and the signal strengths follow the walk; the other sensors keep
// the flight model's values.
class WalkAway
{
public:
    static constexpr double StartSeconds = 10;
    static constexpr double MetresPerSecond = 2;
    // Strength = start - distance / MetresPerStep, plus noise of ±2.
    static constexpr double UplinkAtHome = 110;
    static constexpr double DownlinkAtHome = 104;
    static constexpr double MetresPerStep = 7;

    explicit WalkAway(std::uint64_t seed) : m_random(seed) {}

    static double distance(double t);
    // The distance at which a strength's mean crosses `level`.
    static double distanceAtLevel(double atHome, double level) { return (atHome - level) * MetresPerStep; }

    SensorGroup gpsGroup(double t);
    // A1 and A2 stay as given; the strengths are the walk's.
    LinkValues link(double t, LinkValues values);

private:
    int noisy(double mean);

    Random m_random;
};

} // namespace dtsim
