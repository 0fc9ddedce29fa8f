#include "AlarmTracker.h"

#include <algorithm>

void AlarmTracker::update(Level level, qint64 sinceMs, qint64 nowMs, const AlarmRule &rule, const Report &report)
{
    sinceMs = std::clamp(sinceMs, m_lookedMs, std::max(nowMs, m_lookedMs));
    runTo(sinceMs, rule, report);
    switch (level) {
    case Level::Breached:
        if (m_breachedSinceMs < 0)
            m_breachedSinceMs = sinceMs;
        break;
    case Level::Clear:
        if (m_active) {
            m_active = false;
            report(Step::Cleared, sinceMs);
        }
        m_breachedSinceMs = -1;
        break;
    case Level::Band:
    case Level::Unknown:
        // Only a breach that lasts its debounce fires.
        if (!m_active)
            m_breachedSinceMs = -1;
        break;
    }
    m_level = level;
    m_lookedMs = sinceMs;
    advance(nowMs, rule, report);
}

void AlarmTracker::advance(qint64 nowMs, const AlarmRule &rule, const Report &report)
{
    runTo(std::max(nowMs, m_lookedMs), rule, report);
    m_lookedMs = std::max(nowMs, m_lookedMs);
}

void AlarmTracker::runTo(qint64 toMs, const AlarmRule &rule, const Report &report)
{
    if (!m_active && m_level == Level::Breached && m_breachedSinceMs >= 0 &&
        m_breachedSinceMs + rule.debounceMs <= toMs) {
        m_active = true;
        m_lastSpokenMs = m_breachedSinceMs + rule.debounceMs;
        report(Step::Raised, m_lastSpokenMs);
    }
    if (!m_active || rule.repeatMs <= 0 || m_level == Level::Clear)
        return;
    // Without a value the repeats keep their beat but are not said.
    while (m_lastSpokenMs + rule.repeatMs <= toMs) {
        m_lastSpokenMs += rule.repeatMs;
        if (m_level != Level::Unknown)
            report(Step::Repeated, m_lastSpokenMs);
    }
}

AlarmTracker::Level AlarmTracker::levelOf(double value, bool above, double threshold, double hysteresis)
{
    if (above ? value > threshold : value < threshold)
        return Level::Breached;
    if (above ? value <= threshold - hysteresis : value >= threshold + hysteresis)
        return Level::Clear;
    return Level::Band;
}
