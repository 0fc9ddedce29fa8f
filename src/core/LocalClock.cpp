/*
 * Turns UTC milliseconds into a local time of day, keeping the offset for the minute it was asked
 * in; floor division lets times before 1970 work too.
 */
#include "LocalClock.h"

#include <QDateTime>

#include <limits>

namespace {

constexpr qint64 MsPerMinute = 60'000;
constexpr qint64 MsPerDay = 86'400'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

LocalClock::LocalClock()
    : LocalClock([] { return QDateTime::currentMSecsSinceEpoch(); },
                 [](qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc(); })
{
}

// The minimum matches no real minute, so the first now() fetches the offset.
LocalClock::LocalClock(UtcSource utc, OffsetSource offset)
    : m_utc(std::move(utc)), m_offset(std::move(offset)), m_minute(std::numeric_limits<qint64>::min())
{
}

QTime LocalClock::now()
{
    const qint64 utcMs = m_utc();
    const qint64 minute = floorDiv(utcMs, MsPerMinute);
    if (minute != m_minute) {
        m_minute = minute;
        m_offsetMs = qint64(m_offset(utcMs)) * 1000;
    }
    const qint64 local = utcMs + m_offsetMs;
    // For local = -1 the floored day is -1, giving 86,399,999 ms or 23:59:59.999; plain division
    // would leave -1.
    return QTime::fromMSecsSinceStartOfDay(int(local - floorDiv(local, MsPerDay) * MsPerDay));
}
