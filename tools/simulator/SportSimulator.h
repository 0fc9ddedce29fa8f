#pragma once

#include "Random.h"

#include <cstdint>
#include <vector>

namespace dtsim {

class UartResampler;

// An X-series receiver's S.Port at 57600 baud: a poll (0x7E and a sensor's
// physical ID) every 12 ms, the IDs in turn, and a data frame (0x10, value
// ID, four value bytes, CRC; 0x7E/0x7D stuffed) from the sensors that are
// there, right after their poll.
class SportSimulator
{
public:
    static constexpr int Baud = 57600;
    static constexpr std::int64_t PollPeriodUs = 12000;

    explicit SportSimulator(std::uint64_t seed);

    // Drives the polls and replies due before timeUs onto the line.
    void runUntil(std::int64_t timeUs, UartResampler &line);
    std::int64_t timeUs() const { return m_nowUs; }

private:
    std::vector<std::uint8_t> reply(std::uint8_t physicalId);

    Random m_random;
    std::int64_t m_nowUs = 0;
    std::size_t m_nextId = 0;
    std::uint32_t m_counter = 0;
};

} // namespace dtsim
