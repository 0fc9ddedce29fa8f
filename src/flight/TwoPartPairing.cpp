/*
 * Holds at most one whole part between calls and settles it on the very next frame, whatever that
 * is: paired, returned alone or dropped. The same frame may then become the new pending whole
 * part.
 */
#include "TwoPartPairing.h"

#include <array>

namespace {

struct Shape
{
    int wholeId;
    int partId;
    bool partOptional;
};

constexpr std::array<Shape, 9> Shapes{{
    {0x01, 0x09, true},  // GPS altitude
    {0x10, 0x21, true},  // barometric altitude
    {0x11, 0x19, true},  // ground speed
    {0x12, 0x1A, false}, // longitude
    {0x13, 0x1B, false}, // latitude
    {0x14, 0x1C, true},  // course
    {0x15, 0x16, false}, // day and month, year
    {0x17, 0x18, false}, // hour and minute, second
    {0x3A, 0x3B, true},  // FAS voltage
}};

const Shape *shapeOfWhole(int id)
{
    for (const Shape &s : Shapes)
        if (s.wholeId == id)
            return &s;
    return nullptr;
}

const Shape *shapeOfPart(int id)
{
    for (const Shape &s : Shapes)
        if (s.partId == id)
            return &s;
    return nullptr;
}

quint64 bit(int id)
{
    // The highest whole ID in the table is 0x3A, or 58, so 64 bits are enough.
    return quint64(1) << id;
}

} // namespace

std::optional<TwoPartPairing::Pair> TwoPartPairing::feed(int dataId, qint16 value, qint64 timeMs)
{
    // Recorded before the pending part is judged, so a completing frame that comes too late drops
    // its whole part instead of letting it stand alone.
    if (const Shape *s = shapeOfPart(dataId))
        m_partSeen |= bit(s->wholeId);

    std::optional<Pair> out;
    if (m_pending) {
        const Pending p = *m_pending;
        m_pending.reset();
        // Not null: only IDs found in the table become pending.
        const Shape *s = shapeOfWhole(p.wholeId);
        if (dataId == s->partId && timeMs - p.timeMs <= WindowMs)
            return Pair{p.wholeId, p.value, value, true, timeMs};
        if (s->partOptional && !(m_partSeen & bit(p.wholeId)))
            out = Pair{p.wholeId, p.value, 0, false, p.timeMs};
    }
    if (shapeOfWhole(dataId))
        m_pending = Pending{dataId, value, timeMs};
    return out;
}
