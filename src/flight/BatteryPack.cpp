#include "BatteryPack.h"

namespace {
// A cell just off the charger reads a little above its nominal full voltage.
constexpr double ChargerMarginVolts = 0.05;
} // namespace

double BatteryPack::fullCellVolts(Chemistry chemistry)
{
    return chemistry == Chemistry::LiHV ? 4.35 : 4.2;
}

double BatteryPack::emptyCellVolts(Chemistry chemistry)
{
    return chemistry == Chemistry::LiIon ? 2.5 : 3.0;
}

std::optional<int> BatteryPack::countFor(double packVolts) const
{
    const double full = fullCellVolts(chemistry) + ChargerMarginVolts;
    for (int n = 1; n <= MaxCells; ++n) {
        const double perCell = packVolts / n;
        if (perCell <= full)
            return perCell >= emptyCellVolts(chemistry) ? std::optional<int>(n) : std::nullopt;
    }
    return std::nullopt;
}
