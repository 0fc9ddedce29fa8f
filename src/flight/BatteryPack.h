#pragma once

#include <optional>

// The pilot's pack: its cell count (0: learned from the pack voltage at the
// start) and its chemistry, which bounds a charged cell.
struct BatteryPack
{
    enum class Chemistry { LiPo, LiHV, LiIon };
    static constexpr int MaxCells = 12;

    int cells = 0;
    Chemistry chemistry = Chemistry::LiPo;

    // The fewest cells that hold `packVolts` at no more than a charged cell
    // each, and at no less than an empty one; none when no count fits.
    std::optional<int> countFor(double packVolts) const;
    static double fullCellVolts(Chemistry chemistry);
    static double emptyCellVolts(Chemistry chemistry);

    bool operator==(const BatteryPack &) const = default;
};
