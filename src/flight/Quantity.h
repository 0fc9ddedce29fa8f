#pragma once

#include "ArrivalPeriod.h"

#include <QtGlobal>

// One measured quantity in pilot units: its latest value and when it came,
// its lowest and highest value over the connection, and how often it comes.
class Quantity
{
public:
    // Never stale sooner than this after it came.
    static constexpr qint64 MinStaleMs = 3000;

    void update(double value, qint64 timeMs);
    void reset() { *this = Quantity(); }

    bool hasValue() const { return m_hasValue; }
    double value() const { return m_value; }
    qint64 timeMs() const { return m_timeMs; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    qint64 usualPeriodMs() const { return m_period.usualMs(); }
    // max(3 s, 3 × the usual period)
    qint64 staleAfterMs() const;
    // True without a value too.
    bool isStale(qint64 nowMs) const;

private:
    ArrivalPeriod m_period;
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_timeMs = 0;
    bool m_hasValue = false;
};
