#pragma once

#include "SensorValue.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace dtsim {

// The sensor hub's serial output as the receiver gets it: groups of sensor
// frames 0x5E ID low high, each group closed by one more 0x5E, value bytes
// 0x5E/0x5D stuffed as 0x5D 0x3E / 0x5D 0x3D. The hub sends at 9600 baud
// too, so a byte can be forwarded only once it has arrived.
class SensorHubStream
{
public:
    static constexpr std::int64_t ByteTimeUs = 1042;

    struct Byte
    {
        std::uint8_t value = 0;
        std::int64_t arrivalUs = 0;
        bool escape = false;               // the 0x5D opening a stuffing pair
        bool frameStart = false;           // the 0x5E opening a sensor frame
        bool endsGroup = false;            // the 0x5E closing a group's last frame, or its last byte
        std::optional<SensorValue> closes; // the frame this 0x5E completes
    };

    // Without the closing 0x5E (ArduPilot sends none) the group's last frame
    // is complete only once the next frame starts.
    void sendGroup(const SensorGroup &group, std::int64_t nowUs, bool closing = true);

    bool empty() const { return m_bytes.empty(); }
    // How many queued bytes have reached the receiver by nowUs.
    int arrived(std::int64_t nowUs, int atMost) const;
    std::int64_t nextArrivalUs() const { return m_bytes.front().arrivalUs; }
    Byte take();
    // The truth of the oldest group whose end byte was taken.
    GroupTruth takeTruth();

private:
    void push(std::uint8_t value, bool escape = false, bool frameStart = false, bool endsGroup = false);
    void pushValueByte(int value);

    std::deque<Byte> m_bytes;
    std::deque<GroupTruth> m_truths;
    std::optional<SensorValue> m_open; // sent, waiting for the 0x5E after it
    std::int64_t m_lineFreeUs = 0;
};

} // namespace dtsim
