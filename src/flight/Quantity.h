#pragma once

#include "ArrivalPeriod.h"

#include <QtGlobal>

// One measured quantity in pilot units: its latest value and when it came,
// its lowest and highest value over the connection, and how often it comes.
class Quantity
{
public:
    // Never stale sooner than this after it came, unless its rule says otherwise.
    static constexpr qint64 MinStaleMs = 3000;

    // Stale after max(minMs, periods × the usual period) without a new value.
    struct StaleRule
    {
        qint64 minMs = MinStaleMs;
        int periods = 3;
    };

    Quantity() = default;
    explicit Quantity(StaleRule rule) : m_rule(rule) {}

    void update(double value, qint64 timeMs);
    // Forgets the values; the rule stays.
    void reset() { *this = Quantity(m_rule); }

    bool hasValue() const { return m_hasValue; }
    double value() const { return m_value; }
    qint64 timeMs() const { return m_timeMs; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    qint64 usualPeriodMs() const { return m_period.usualMs(); }
    const StaleRule &staleRule() const { return m_rule; }
    qint64 staleAfterMs() const;
    // True without a value too.
    bool isStale(qint64 nowMs) const;

private:
    ArrivalPeriod m_period;
    StaleRule m_rule;
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_timeMs = 0;
    bool m_hasValue = false;
};
