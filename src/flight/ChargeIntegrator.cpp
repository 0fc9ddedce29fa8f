/*
 * Books the previous current over the time up to each new sample, which then takes its place.
 */
#include "ChargeIntegrator.h"

#include "base/SaturatingMs.h"

#include <algorithm>

void ChargeIntegrator::sample(double amps, qint64 timeMs, qint64 maxGapMs)
{
    const qint64 gap = SaturatingMs::between(m_lastMs, timeMs);
    // 2 A held for 1800 ms adds 2 * 1800 / 3600 = 1 mAh.
    if (m_seen && gap > 0 && gap <= maxGapMs)
        m_mah += std::max(0.0, m_lastAmps) * double(gap) / 3600.0;
    m_lastAmps = amps;
    m_lastMs = timeMs;
    m_seen = true;
}
