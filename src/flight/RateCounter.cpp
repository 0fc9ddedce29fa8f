/*
 * Counts recent events by walking the ring back from the newest, so times must be added in
 * ascending order.
 */
#include "RateCounter.h"

#include "base/SaturatingMs.h"

#include <algorithm>

void RateCounter::add(qint64 timeMs)
{
    m_times[std::size_t(m_next)] = timeMs;
    m_next = (m_next + 1) % Kept;
    m_count = std::min(m_count + 1, Kept);
}

int RateCounter::perSecond(qint64 nowMs) const
{
    int n = 0;
    for (int i = 0; i < m_count; ++i) {
        // Adding Kept avoids a negative index: m_next 0 and i 0 give 127.
        const qint64 t = m_times[std::size_t((m_next - 1 - i + Kept) % Kept)];
        if (SaturatingMs::between(t, nowMs) >= WindowMs)
            break;
        if (t <= nowMs)
            ++n;
    }
    return n;
}
