#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dtsim {

// One hub sensor frame's content; value is the signed 16-bit word.
struct SensorValue
{
    int id = 0;
    int value = 0;
};

// What one link status frame carries.
struct LinkValues
{
    int a1 = 0;
    int a2 = 0;
    int rssiTx = 0;
    int rssiRx = 0;
};

// A real quantity behind a group of sensor frames, before it was encoded:
// decimal degrees, metres, volts, amperes, km/h, mAh, seconds; or a word
// such as a flight mode's name, when text is set.
struct TruthValue
{
    TruthValue(std::string n, double v) : name(std::move(n)), value(v) {}
    TruthValue(std::string n, std::string word) : name(std::move(n)), text(std::move(word)) {}

    std::string name;
    double value = 0;
    std::string text;
};

// The real quantities one group of sensor frames encodes.
struct GroupTruth
{
    std::string group;
    std::vector<TruthValue> values;
};

// The frames a sensor sends together, and the truth they encode.
struct SensorGroup
{
    std::vector<SensorValue> frames;
    GroupTruth truth;
};

} // namespace dtsim
