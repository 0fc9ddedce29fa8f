#pragma once

#include "SettingsKeys.h"

// The "Полёт" page: the night theme, or the day's high contrast.
struct FlightViewSettings
{
    static constexpr BoolKey Night{"flightView/night", false};

    bool night = Night.fallback;
};
