#pragma once

#include "SettingsKeys.h"

// What the time left is reckoned to: the pack's capacity (0: not known, the
// cells alone tell) and the share of its charge kept for landing.
struct PackCapacitySettings
{
    static constexpr NumberKey CapacityMah{"battery/capacityMah", 2200, 0, 100000};
    static constexpr NumberKey ReservePercent{"battery/reservePercent", 20, 0, 60};

    double capacityMah = CapacityMah.fallback;
    double reservePercent = ReservePercent.fallback;
};
