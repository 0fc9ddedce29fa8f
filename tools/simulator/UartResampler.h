#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace dtsim {

// A serial line driven at one rate (8N1, optionally inverted) and the bytes a
// 9600 baud UART reads from it: the receiver hunts for a low level, checks it
// again half a bit later, samples eight data bits LSB first and the stop bit
// in their middles. A low stop bit is a framing error: the sampled byte is
// still delivered, as a raw-mode port does; all zero with a low stop bit is a
// break, delivered as 0x00, after which the receiver waits for a high line.
class UartResampler
{
public:
    // The time unit: 48 of them make one bit at 9600 baud, 8 at 57600.
    static constexpr std::int64_t TicksPerSecond = 460800;
    static constexpr int ReaderBaud = 9600;

    UartResampler(int lineBaud, bool inverted);

    // Drives `data` from startUs on, or from the end of the bytes driven
    // before if that is later.
    void drive(std::int64_t startUs, const std::uint8_t *data, std::size_t size);
    // Whether bytes driven before are still going out at timeUs.
    bool busyAt(std::int64_t timeUs) const { return m_lineEnd > timeUs * TicksPerSecond / 1000000; }
    // Appends what the reader can tell from the line driven so far.
    void read(std::vector<std::uint8_t> &out);
    // The line idles from now on: appends what is left to read.
    void finish(std::vector<std::uint8_t> &out);

private:
    struct Bit
    {
        std::int64_t start;
        bool high;
    };
    enum class Level { Low, High, Unknown };

    Level level(std::int64_t tick);
    // The first tick from `tick` on with the wanted level, or -1 while the
    // line there is not driven yet.
    std::int64_t firstAt(std::int64_t tick, bool high);
    void dropBefore(std::int64_t tick);

    std::int64_t m_bitTicks;
    bool m_inverted;
    bool m_finished = false;
    std::deque<Bit> m_bits;
    std::int64_t m_lineEnd = 0; // end of the last bit driven
    std::int64_t m_readAt = 0;  // where the reader hunts next
    bool m_waitHigh = false;    // after a break
};

} // namespace dtsim
