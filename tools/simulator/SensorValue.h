#pragma once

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

} // namespace dtsim
