/*
 * Queues sensor groups as the bytes a serial line would deliver, each with its arrival time and
 * marks for frame starts, frame ends and group ends. The reader asks arrived for a count, takes up
 * to that many bytes, and fetches one truth after each byte marked endsGroup.
 */
#include "SensorHubStream.h"

#include <algorithm>

namespace dtsim {

namespace {
constexpr std::uint8_t Delimiter = 0x5E;
constexpr std::uint8_t Escape = 0x5D;
} // namespace

void SensorHubStream::sendGroup(const SensorGroup &group, std::int64_t nowUs, bool closing)
{
    m_lineFreeUs = std::max(m_lineFreeUs, nowUs);
    for (const SensorValue &f : group.frames) {
        push(Delimiter, false, true);
        // Set after the 0x5E, since that byte still closes the frame before it.
        m_open = f;
        push(std::uint8_t(f.id));
        pushValueByte(f.value & 0xFF);
        pushValueByte((f.value >> 8) & 0xFF);
    }
    // An empty group gets its 0x5E regardless, as it has no last byte to mark.
    if (closing || group.frames.empty())
        push(Delimiter, false, false, true);
    else
        m_bytes.back().endsGroup = true;
    m_truths.push_back(group.truth);
}

void SensorHubStream::pushValueByte(int value)
{
    if (value == Delimiter || value == Escape) {
        push(Escape, true);
        push(std::uint8_t(value ^ 0x60));
    } else {
        push(std::uint8_t(value));
    }
}

void SensorHubStream::push(std::uint8_t value, bool escape, bool frameStart, bool endsGroup)
{
    // The first byte of a group sent at 0 on an idle line arrives at 1042 µs.
    m_lineFreeUs += ByteTimeUs;
    Byte b;
    b.value = value;
    b.arrivalUs = m_lineFreeUs;
    b.escape = escape;
    b.frameStart = frameStart;
    b.endsGroup = endsGroup;
    if (value == Delimiter && !escape && m_open) {
        b.closes = m_open;
        m_open.reset();
    }
    m_bytes.push_back(b);
}

int SensorHubStream::arrived(std::int64_t nowUs, int atMost) const
{
    int n = 0;
    while (n < atMost && n < int(m_bytes.size()) && m_bytes[std::size_t(n)].arrivalUs <= nowUs)
        ++n;
    return n;
}

SensorHubStream::Byte SensorHubStream::take()
{
    Byte b = m_bytes.front();
    m_bytes.pop_front();
    return b;
}

GroupTruth SensorHubStream::takeTruth()
{
    GroupTruth t = std::move(m_truths.front());
    m_truths.pop_front();
    return t;
}

} // namespace dtsim
