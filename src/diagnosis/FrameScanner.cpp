/*
 * Runs a state machine over raw bytes and counts good and bad frames, along with two byte patterns
 * that are counted in whatever state it is. State and length survive between scan calls, so a
 * frame split over two chunks is still counted once. A delimiter closes one frame and opens the
 * next, so frames in a row need only one between them.
 */
#include "FrameScanner.h"

#include <array>

namespace {

constexpr quint8 Delimiter = 0x7E;
constexpr quint8 Escape = 0x7D;
constexpr quint8 TypeLinkStatus = 0xFE;
constexpr quint8 TypeUserData = 0xFD;
constexpr int FrameLength = 9; // type and eight payload bytes
constexpr quint8 InvertedDelimiter = 0x03;

constexpr std::array<bool, 256> mostlyIdleBytes()
{
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit)
            ones += (b >> bit) & 1;
        // 0xFE has seven one bits and counts; 0xFC has six and does not.
        table[std::size_t(b)] = ones >= 7;
    }
    return table;
}
constexpr std::array<bool, 256> MostlyIdle = mostlyIdleBytes();

} // namespace

void FrameScanner::scan(QByteArrayView bytes, LinkCounts &counts)
{
    // Cleared per call, then left set even if a bad frame follows in the same chunk.
    m_frameClosed = false;
    counts.bytes += bytes.size();
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        counts.mostlyIdle += MostlyIdle[b];
        counts.invertedDelimiters += b == InvertedDelimiter;
        switch (m_state) {
        case State::Hunting:
            if (b == Delimiter)
                m_state = State::Delimiter;
            break;
        case State::Delimiter:
            if (b == TypeLinkStatus || b == TypeUserData) {
                m_state = State::InFrame;
                m_length = 1;
            } else if (b != Delimiter) {
                ++counts.badFrames; // unknown type
                m_state = State::Hunting;
            }
            break;
        case State::InFrame:
            if (b == Delimiter) {
                if (m_length == FrameLength) {
                    ++counts.goodFrames;
                    m_frameClosed = true;
                } else {
                    ++counts.badFrames; // cut short
                }
                m_state = State::Delimiter;
            } else if (m_length == FrameLength) {
                // Tested before the escape, so a tenth byte is overlong even when it is 0x7D.
                ++counts.badFrames; // overlong
                m_state = State::Hunting;
            } else if (b == Escape) {
                m_state = State::Escape;
            } else {
                ++m_length;
            }
            break;
        case State::Escape:
            if (b == 0x5E || b == 0x5D) {
                // The escape byte itself was not counted, so the pair adds one to the length.
                ++m_length;
                m_state = State::InFrame;
            } else {
                ++counts.badFrames;
                // A delimiter spoils the escape but still opens the next frame.
                m_state = b == Delimiter ? State::Delimiter : State::Hunting;
            }
            break;
        }
    }
}
