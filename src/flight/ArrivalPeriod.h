#pragma once

#include <QtGlobal>

#include <array>

// How often a value usually arrives: the median of its last few intervals,
// so that a link gap or a burst of frames queued behind it does not move it.
class ArrivalPeriod
{
public:
    void arrived(qint64 timeMs);
    // 0 until two arrivals were seen.
    qint64 usualMs() const;

private:
    static constexpr int Kept = 8;

    std::array<qint32, Kept> m_intervals{};
    int m_count = 0;
    int m_next = 0;
    qint64 m_lastMs = 0;
    bool m_seen = false;
};
