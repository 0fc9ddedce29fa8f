#pragma once

#include "AlarmRule.h"
#include "base/SaturatingMs.h"

#include <algorithm>

// The life of one alarm from the levels its condition takes. Every moment it
// reports is worked out from the moments the levels began, not from when it
// was asked: a recording replayed at any speed, or a live link watched on a
// timer, fires, repeats and clears at the same times of its own clock.
class AlarmTracker
{
public:
    enum class Level {
        Unknown,  // no fresh value: an active alarm stays, but is not said again
        Clear,    // back past the threshold by the hysteresis
        Band,     // between the threshold and the hysteresis: nothing changes
        Breached, // beyond the threshold
    };
    enum class Step { Raised, Repeated, Cleared };

    // The level from `sinceMs` on, looked at `nowMs`; moments before the
    // last look are taken as that look, so time never runs back. `report`
    // is called as report(Step, qint64 atMs) for each step in turn.
    template <typename Report>
    void update(Level level, qint64 sinceMs, qint64 nowMs, const AlarmRule &rule, Report &&report);

    bool isActive() const { return m_active; }
    Level level() const { return m_level; }
    // A superseded alarm starts its repeats afresh from here.
    void restartRepeats(qint64 atMs) { m_lastSpokenMs = atMs; }
    void reset() { *this = AlarmTracker(); }

    // The value that decides the level, for both sides of a threshold.
    static Level levelOf(double value, bool above, double threshold, double hysteresis);

    // The most repeats owed at one look that are still said; a garbled stamp
    // far ahead would owe more than anyone could hear.
    static constexpr qint64 MostRepeatsOwedMs = 24 * 3'600'000;

private:
    template <typename Report> void runTo(qint64 toMs, const AlarmRule &rule, Report &report);

    Level m_level = Level::Unknown;
    qint64 m_breachedSinceMs = -1;
    qint64 m_lastSpokenMs = 0;
    qint64 m_lookedMs = 0;
    bool m_active = false;
};

template <typename Report>
void AlarmTracker::update(Level level, qint64 sinceMs, qint64 nowMs, const AlarmRule &rule, Report &&report)
{
    // Most looks find nothing to do: the same quiet level as before.
    if (level == m_level && !m_active && m_breachedSinceMs < 0) {
        m_lookedMs = std::max(m_lookedMs, nowMs);
        return;
    }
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
    const qint64 toMs = std::max(nowMs, m_lookedMs);
    runTo(toMs, rule, report);
    m_lookedMs = toMs;
}

template <typename Report> void AlarmTracker::runTo(qint64 toMs, const AlarmRule &rule, Report &report)
{
    if (!m_active && m_level == Level::Breached && m_breachedSinceMs >= 0 &&
        SaturatingMs::between(m_breachedSinceMs, toMs) >= rule.debounceMs) {
        m_active = true;
        m_lastSpokenMs = m_breachedSinceMs + rule.debounceMs;
        report(Step::Raised, m_lastSpokenMs);
    }
    if (!m_active || rule.repeatMs <= 0 || m_level == Level::Clear)
        return;
    // Older beats pass unsaid, the beat kept.
    for (qint64 owed = SaturatingMs::between(m_lastSpokenMs, toMs); owed > MostRepeatsOwedMs;
         owed = SaturatingMs::between(m_lastSpokenMs, toMs))
        m_lastSpokenMs += (owed - MostRepeatsOwedMs) / rule.repeatMs * rule.repeatMs + rule.repeatMs;
    // Without a value the repeats keep their beat but are not said.
    while (SaturatingMs::between(m_lastSpokenMs, toMs) >= rule.repeatMs) {
        m_lastSpokenMs += rule.repeatMs;
        if (m_level != Level::Unknown)
            report(Step::Repeated, m_lastSpokenMs);
    }
}
