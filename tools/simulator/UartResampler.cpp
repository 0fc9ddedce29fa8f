/*
 * Keeps the line as a queue of timed bits and samples it at the reader's own rate. drive appends
 * bits in time order, which the binary searches in level and firstAt rely on. read may be called
 * between drives: it stops where the line is still undecided and resumes from m_readAt, dropping
 * bits it has passed. finish settles the rest as idle.
 */
#include "UartResampler.h"

#include <algorithm>

namespace dtsim {

namespace {
constexpr std::int64_t ReaderBitTicks = UartResampler::TicksPerSecond / UartResampler::ReaderBaud;
constexpr std::int64_t HalfBit = ReaderBitTicks / 2;
// The middle of the stop bit: 24 + 9 * 48 = 456 ticks after the start edge.
constexpr std::int64_t StopSample = HalfBit + 9 * ReaderBitTicks;
} // namespace

UartResampler::UartResampler(int lineBaud, bool inverted)
    : m_bitTicks(TicksPerSecond / lineBaud), m_inverted(inverted)
{
}

void UartResampler::drive(std::int64_t startUs, const std::uint8_t *data, std::size_t size)
{
    std::int64_t t = std::max(startUs * TicksPerSecond / 1000000, m_lineEnd);
    for (std::size_t i = 0; i < size; ++i) {
        // 0x41 becomes 0x282, sent from the lowest bit up as 0, 1000001 0, 1.
        const unsigned framed = 0x200u | (unsigned(data[i]) << 1); // start 0, data LSB first, stop 1
        for (int bit = 0; bit < 10; ++bit, t += m_bitTicks)
            m_bits.push_back({t, bool((framed >> bit) & 1u) != m_inverted});
    }
    m_lineEnd = t;
}

UartResampler::Level UartResampler::level(std::int64_t tick)
{
    const auto after = std::upper_bound(m_bits.begin(), m_bits.end(), tick,
                                        [](std::int64_t t, const Bit &b) { return t < b.start; });
    // Only the last bit starting at or before tick can cover it; if it has ended by then, tick
    // lies in a gap.
    if (after != m_bits.begin()) {
        const Bit &bit = *(after - 1);
        if (tick < bit.start + m_bitTicks)
            return bit.high ? Level::High : Level::Low;
    }
    // A later drive may still put bits here, so the level stays open until finish.
    if (tick >= m_lineEnd && !m_finished)
        return Level::Unknown;
    return m_inverted ? Level::Low : Level::High; // idle
}

std::int64_t UartResampler::firstAt(std::int64_t tick, bool high)
{
    const Level wanted = high ? Level::High : Level::Low;
    for (;;) {
        const Level l = level(tick);
        if (l == wanted)
            return tick;
        if (l == Level::Unknown)
            return -1;
        // Jump to the next driven bit: the level can change only at one.
        const auto next = std::upper_bound(m_bits.begin(), m_bits.end(), tick,
                                           [](std::int64_t t, const Bit &b) { return t < b.start; });
        if (next == m_bits.end()) {
            if (tick >= m_lineEnd)
                return -1; // idle at the other level for ever
            tick = m_lineEnd;
        } else {
            // Gaps can be skipped because a byte ends in its stop bit, which already has the idle
            // level.
            tick = next->start;
        }
    }
}

void UartResampler::dropBefore(std::int64_t tick)
{
    while (!m_bits.empty() && m_bits.front().start + m_bitTicks <= tick)
        m_bits.pop_front();
}

void UartResampler::read(std::vector<std::uint8_t> &out)
{
    for (;;) {
        if (m_waitHigh) {
            const std::int64_t high = firstAt(m_readAt, true);
            if (high < 0)
                break;
            m_readAt = high;
            m_waitHigh = false;
        }
        const std::int64_t start = firstAt(m_readAt, false);
        if (start < 0)
            break;
        m_readAt = start;
        // The byte is read only once its stop bit is decided; until then m_readAt stays on the
        // start edge for the next call.
        if (level(start + StopSample) == Level::Unknown)
            break;
        // At 57600 baud a line bit lasts 8 ticks, so a lone low bit is gone at this check 24 ticks
        // on.
        if (level(start + HalfBit) != Level::Low) {
            m_readAt = start + HalfBit; // a glitch, not a start bit
            continue;
        }
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (level(start + HalfBit + (bit + 1) * ReaderBitTicks) == Level::High)
                byte |= 1u << bit;
        const bool stopHigh = level(start + StopSample) == Level::High;
        out.push_back(std::uint8_t(byte));
        // Without the wait, the rest of a long low level would be read as further start bits.
        m_waitHigh = !stopHigh && byte == 0;
        // The hunt resumes mid stop bit, so a low stop after a non-zero byte is taken as a new
        // start at once.
        m_readAt = start + StopSample;
        dropBefore(m_readAt);
    }
}

void UartResampler::finish(std::vector<std::uint8_t> &out)
{
    m_finished = true;
    read(out);
}

} // namespace dtsim
