#pragma once

#include <QtGlobal>

// When a pause between two samples breaks a curve: longer than
// max(3 s, 3 × the usual period), the period learnt from the pauses that are
// not breaks; or longer than a fixed threshold when one is set.
class GapThreshold
{
public:
    static constexpr qint64 MinimumMs = 3000;
    static constexpr int PeriodFactor = 3;

    // 0 goes back to learning the period.
    void setFixedMs(qint64 ms) { m_fixedMs = ms; }
    qint64 thresholdMs() const;
    // Whether the pause breaks the curve; pauses that do not teach the period.
    bool takePause(qint64 pauseMs);
    void reset() { m_usualMs = -1; }

private:
    double m_usualMs = -1; // none learnt yet
    qint64 m_fixedMs = 0;
};
