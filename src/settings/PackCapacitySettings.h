#pragma once

#include "SettingsKeys.h"
#include "alarms/AlarmSettings.h"

// What the time left is reckoned to: the pack's capacity (0: not known, the
// cells alone tell) and the share of its charge kept for landing. The
// capacity is the charge alarm's own, kept under AlarmSettings::CapacityKey,
// so that the two judge one pack.
struct PackCapacitySettings
{
    // Where the time left's first build kept a capacity of its own: read
    // while the alarms' key is not there, gone once the capacity is set.
    static constexpr NumberKey FormerCapacityMah{"battery/capacityMah", AlarmSettings::DefaultCapacityMah, 0,
                                                 AlarmSettings::MaxCapacityMah, AlarmSettings::isCapacity};
    static constexpr NumberKey ReservePercent{"battery/reservePercent", 20, 0, 60};

    double capacityMah = AlarmSettings::DefaultCapacityMah;
    double reservePercent = ReservePercent.fallback;
};
