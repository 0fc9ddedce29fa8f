/*
 * Keeps the latest intervals between arrivals in a ring and gives their median, or 0 before a
 * second arrival.
 */
#include "ArrivalPeriod.h"

#include "base/SaturatingMs.h"

#include <algorithm>
#include <limits>

void ArrivalPeriod::arrived(qint64 timeMs)
{
    if (m_seen) {
        const qint64 interval =
            std::clamp<qint64>(SaturatingMs::between(m_lastMs, timeMs), 0, std::numeric_limits<qint32>::max());
        m_intervals[std::size_t(m_next)] = qint32(interval);
        m_next = (m_next + 1) % Kept;
        m_count = std::min(m_count + 1, Kept);
    }
    m_lastMs = timeMs;
    m_seen = true;
}

qint64 ArrivalPeriod::usualMs() const
{
    if (m_count == 0)
        return 0;
    std::array<qint32, Kept> sorted = m_intervals;
    const auto end = sorted.begin() + m_count;
    // An even count gives the upper of the two middle ones: for 20 and 50, index 1 is 50.
    const auto middle = sorted.begin() + m_count / 2;
    std::nth_element(sorted.begin(), middle, end);
    return *middle;
}
