#pragma once

#include "SettingsKeys.h"

// What the instruments page converts raw link and hub values with: the A1/A2
// ratios of the receiver's input dividers and the RPM multiplier.
struct InstrumentSettings
{
    static constexpr NumberKey A1Ratio{"instruments/a1Ratio", 1.0, 0.001, 100};
    static constexpr NumberKey A2Ratio{"instruments/a2Ratio", 1.0, 0.001, 100};
    static constexpr NumberKey RpmMultiplier{"instruments/rpmMultiplier", 60, 0.01, 1000};

    double a1Ratio = A1Ratio.fallback;
    double a2Ratio = A2Ratio.fallback;
    double rpmMultiplier = RpmMultiplier.fallback;
};
