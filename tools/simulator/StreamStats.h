#pragma once

#include <cstdint>

namespace dtsim {

// Counts of what a stream exercised, so a test can tell it covered the
// awkward cases and not only the easy ones.
struct StreamStats
{
    std::int64_t bytes = 0;
    std::int64_t linkStatusFrames = 0;
    std::int64_t userDataFrames = 0;
    std::int64_t shortUserDataFrames = 0; // fewer than six valid bytes
    std::int64_t sensorFrames = 0;        // closed on the wire
    std::int64_t linkStuffed7E = 0;
    std::int64_t linkStuffed7D = 0;
    std::int64_t hubStuffed5E = 0; // pairs whose second byte is out
    std::int64_t hubStuffed5D = 0;
    std::int64_t hubPairsSplit = 0;     // 0x5D last valid byte of a user-data frame
    std::int64_t sensorFramesSplit = 0; // spread over more than one user-data frame
};

} // namespace dtsim
