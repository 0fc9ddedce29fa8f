#pragma once

// Whose conventions the hub frames follow: a sender's key ("auto",
// "frsky", "betaflight", "inav", "ardupilot"); auto while nothing readable is stored.
struct SenderSettings
{
    static constexpr const char *Key = "telemetry/sender";
};
