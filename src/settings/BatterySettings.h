#pragma once

#include "SettingsKeys.h"

// The pilot's pack: how many cells (0: learned from the pack voltage at the
// start) and their chemistry, in the order LiPo, LiHV, Li-ion.
struct BatterySettings
{
    static constexpr WholeKey CellCount{"battery/cellCount", 0, 0, 12};
    static constexpr WholeKey Chemistry{"battery/chemistry", 0, 0, 2};

    int cellCount = int(CellCount.fallback);
    int chemistry = int(Chemistry.fallback);
};
