#pragma once

#include "AlarmRule.h"

#include <functional>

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
    using Report = std::function<void(Step, qint64 atMs)>;

    // The level from `sinceMs` on, looked at `nowMs`; moments before the
    // last look are taken as that look, so time never runs back.
    void update(Level level, qint64 sinceMs, qint64 nowMs, const AlarmRule &rule, const Report &report);
    // Moments now due under the level held; for a timer.
    void advance(qint64 nowMs, const AlarmRule &rule, const Report &report);

    bool isActive() const { return m_active; }
    Level level() const { return m_level; }
    // A superseded alarm starts its repeats afresh from here.
    void restartRepeats(qint64 atMs) { m_lastSpokenMs = atMs; }
    void reset() { *this = AlarmTracker(); }

    // The value that decides the level, for both sides of a threshold.
    static Level levelOf(double value, bool above, double threshold, double hysteresis);

private:
    void runTo(qint64 toMs, const AlarmRule &rule, const Report &report);

    Level m_level = Level::Unknown;
    qint64 m_breachedSinceMs = -1;
    qint64 m_lastSpokenMs = 0;
    qint64 m_lookedMs = 0;
    bool m_active = false;
};
