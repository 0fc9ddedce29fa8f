#pragma once

#include "SettingsKeys.h"

// Whether every connection is captured byte for byte beside the output file.
struct CaptureSettings
{
    static constexpr BoolKey Enabled{"capture/enabled", true};
};
