#pragma once

#include "capture/RawPace.h"

#include <QString>

// --rate BYTES_PER_S and --start TIME: how a raw .bin is timed, over what
// the stream itself shows. TIME is ISO 8601: a date and time of day, with or
// without its offset from UTC (local time without), or a time of day alone.
class RawTimingOption
{
public:
    // False, with nothing changed, on a value that is no rate or no time.
    static bool takeRate(const QString &value, RawTiming &timing);
    static bool takeStart(const QString &value, RawTiming &timing);

    static constexpr double MaxBytesPerSecond = 1e6;
};
