#include "GapThreshold.h"

#include <algorithm>

qint64 GapThreshold::thresholdMs() const
{
    if (m_fixedMs > 0)
        return m_fixedMs;
    return std::max(MinimumMs, qint64(PeriodFactor * std::max(m_usualMs, 0.0)));
}

bool GapThreshold::takePause(qint64 pauseMs)
{
    if (m_fixedMs > 0)
        return pauseMs > m_fixedMs;
    if (m_usualMs < 0) {
        // The first pause teaches a slow series its period even when it is a break.
        m_usualMs = double(pauseMs);
        return pauseMs > MinimumMs;
    }
    if (pauseMs > thresholdMs())
        return true;
    // Quick to learn a shorter period, slow to drift to a longer one.
    const double weight = pauseMs < m_usualMs ? 0.5 : 1.0 / 16;
    m_usualMs += weight * (double(pauseMs) - m_usualMs);
    return false;
}
