#pragma once

#include <QtGlobal>

#include <array>

// Events per second over the last second, from a ring of their times.
class RateCounter
{
public:
    static constexpr qint64 WindowMs = 1000;
    // More than the fastest link: 9600 baud carries under 90 frames a second.
    static constexpr int Kept = 128;

    void add(qint64 timeMs);
    void reset() { *this = RateCounter(); }
    // Events in (nowMs − 1 s, nowMs].
    int perSecond(qint64 nowMs) const;

private:
    std::array<qint64, Kept> m_times{};
    int m_next = 0;
    int m_count = 0;
};
