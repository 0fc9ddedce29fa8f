/*
 * Joins frames through a fixed table of ID pairs and one pending slot. Each frame first records
 * whether it is a completing part, then settles the waiting whole part, and last may start waiting
 * itself. Frames of other quantities must be fed too, because they end a wait.
 */
#include "TwoPartPairing.h"

#include "base/SaturatingMs.h"
#include "decode/HubDataId.h"

#include <array>

namespace {

struct Shape
{
    int wholeId;
    int partId;
    bool partOptional;
};

constexpr std::array<Shape, 9> Shapes{{
    {HubDataId::GpsAltitudeWhole, HubDataId::GpsAltitudePart, true},
    {HubDataId::BaroAltitudeWhole, HubDataId::BaroAltitudePart, true},
    {HubDataId::GpsSpeedWhole, HubDataId::GpsSpeedPart, true},
    {HubDataId::LongitudeWhole, HubDataId::LongitudePart, false},
    {HubDataId::LatitudeWhole, HubDataId::LatitudePart, false},
    {HubDataId::CourseWhole, HubDataId::CoursePart, true},
    {HubDataId::DayMonth, HubDataId::Year, false},
    {HubDataId::HourMinute, HubDataId::Second, false},
    {HubDataId::FasVoltageWhole, HubDataId::FasVoltagePart, true},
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
    return quint64(1) << id;
}

} // namespace

std::optional<TwoPartPairing::Pair> TwoPartPairing::feed(int dataId, qint16 value, qint64 timeMs)
{
    // Marked before the pending whole is settled, so its part coming 150 ms late also keeps that
    // whole from standing alone.
    if (const Shape *s = shapeOfPart(dataId))
        m_partSeen |= bit(s->wholeId);

    std::optional<Pair> out;
    if (m_pending) {
        const Pending p = *m_pending;
        m_pending.reset();
        // Never null: only IDs found by shapeOfWhole become pending.
        const Shape *s = shapeOfWhole(p.wholeId);
        if (dataId == s->partId && SaturatingMs::between(p.timeMs, timeMs) <= WindowMs)
            return Pair{p.wholeId, p.value, value, true, timeMs};
        if (s->partOptional && !(m_partSeen & bit(p.wholeId)))
            out = Pair{p.wholeId, p.value, 0, false, p.timeMs};
    }
    // A whole right after another whole waits here while out still carries the earlier one.
    if (shapeOfWhole(dataId))
        m_pending = Pending{dataId, value, timeMs};
    return out;
}
