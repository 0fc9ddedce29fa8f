/*
 * Reads the charge left off a table of voltages, with a straight line between neighbouring points.
 * Another chemistry's voltage is first moved onto the LiPo scale, so that one table serves them
 * all.
 */
#include "DischargeCurve.h"

#include <algorithm>
#include <array>

namespace {

struct Point
{
    double volts;
    double left;
};

// The voltages must rise strictly: the search stops at the first point not below the input, and
// the slope divides by the step between neighbours.
constexpr std::array<Point, 21> LiPo{
    {{3.27, 0.00}, {3.61, 0.05}, {3.69, 0.10}, {3.71, 0.15}, {3.73, 0.20}, {3.75, 0.25}, {3.77, 0.30},
     {3.79, 0.35}, {3.80, 0.40}, {3.82, 0.45}, {3.84, 0.50}, {3.85, 0.55}, {3.87, 0.60}, {3.91, 0.65},
     {3.95, 0.70}, {3.98, 0.75}, {4.02, 0.80}, {4.08, 0.85}, {4.11, 0.90}, {4.15, 0.95}, {4.20, 1.00}}};

double onLiPo(double volts)
{
    if (volts <= LiPo.front().volts)
        return 0;
    for (std::size_t i = 1; i < LiPo.size(); ++i) {
        if (volts <= LiPo[i].volts) {
            const Point &a = LiPo[i - 1];
            const Point &b = LiPo[i];
            // 3.81 V lies halfway from 3.80 to 3.82, so the result is halfway from 0.40 to 0.45:
            // 0.425.
            return a.left + (volts - a.volts) / (b.volts - a.volts) * (b.left - a.left);
        }
    }
    return 1;
}

} // namespace

double DischargeCurve::chargeLeft(double volts, BatteryPack::Chemistry chemistry)
{
    if (chemistry != BatteryPack::Chemistry::LiPo) {
        const double empty = BatteryPack::emptyCellVolts(chemistry);
        const double full = BatteryPack::fullCellVolts(chemistry);
        const double lipoEmpty = LiPo.front().volts;
        const double lipoFull = LiPo.back().volts;
        // Li-ion at 3.35 V is halfway from 2.5 to 4.2, which becomes 3.735 V on the LiPo scale.
        volts = lipoEmpty + (volts - empty) / (full - empty) * (lipoFull - lipoEmpty);
    }
    return std::clamp(onLiPo(volts), 0.0, 1.0);
}
