#pragma once

#include "BatteryPack.h"

// The share of a cell's charge left at its resting voltage: the common
// LiPo table (3.27 V empty, 3.84 V half, 4.20 V full). LiHV and Li-ion are
// the same shape stretched between their own empty and full voltages, a
// rough account that is no better than the table's few per cent.
class DischargeCurve
{
public:
    // 0–1, clamped.
    static double chargeLeft(double restingCellVolts, BatteryPack::Chemistry chemistry);
};
