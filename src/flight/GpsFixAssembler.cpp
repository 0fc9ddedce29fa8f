/*
 * Collects the parts in a bit mask and gives a verdict once all four bits are set. A bad part
 * still sets its bit, so the whole update is rejected together.
 */
#include "GpsFixAssembler.h"

#include "base/SaturatingMs.h"

namespace {
constexpr unsigned AllParts = 0xF;
} // namespace

GpsFixAssembler::Result GpsFixAssembler::add(Part part, double value, bool valid, qint64 timeMs)
{
    const unsigned bit = 1u << unsigned(part);
    // With the first part at 1000 ms, one at 1500 still joins; one at 1501 starts over.
    if ((m_parts & bit) || (m_parts && SaturatingMs::between(m_firstMs, timeMs) > WindowMs))
        m_parts = 0;
    if (!m_parts) {
        m_firstMs = timeMs;
        m_bad = false;
    }
    m_parts |= bit;
    m_values[int(part)] = value;
    m_bad = m_bad || !valid;
    return m_parts == AllParts ? finish() : Result::Pending;
}

GpsFixAssembler::Result GpsFixAssembler::finish()
{
    m_parts = 0;
    if (m_bad)
        return Result::Rejected;
    const double lat = m_values[int(Part::Latitude)];
    const double lon = m_values[int(Part::Longitude)];
    if (lat == 0 && lon == 0)
        return Result::NoFix;
    m_latitude = lat * m_values[int(Part::NorthSouth)];
    m_longitude = lon * m_values[int(Part::EastWest)];
    return Result::Fix;
}
