#pragma once

#include "ArrivalPeriod.h"
#include "Doubt.h"

#include <QtGlobal>

#include <limits>

// One measured quantity in pilot units: its latest value and when it came,
// its lowest and highest value over the connection, and how often it comes.
// A value outside its plausible range, or a step from the last value no
// model makes, is kept as the latest but marked doubtful: it counts toward
// neither the lowest nor the highest, and alarms and the summary pass it by.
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

    // What a model can send: [low, high], and at most `stepPerSecond` × the
    // seconds between two values plus `stepSlack` apart (no step limit at 0).
    struct Plausible
    {
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        double stepPerSecond = 0;
        double stepSlack = 0;

        Doubt check(double value) const { return value < low || value > high ? Doubt::OutOfRange : Doubt::None; }
    };

    Quantity() = default;
    explicit Quantity(StaleRule rule) : m_rule(rule) {}
    Quantity(StaleRule rule, Plausible plausible) : m_rule(rule), m_plausible(plausible) {}

    // `doubt` marks a value found doubtful by its caller; a plausible one
    // is still checked against the quantity's own range.
    void update(double value, qint64 timeMs, Doubt doubt = Doubt::None);
    // Forgets the values; the rules stay.
    void reset() { *this = Quantity(m_rule, m_plausible); }

    bool hasValue() const { return m_hasValue; }
    // The latest value is doubtful, and why.
    bool isDoubtful() const { return m_doubt != Doubt::None; }
    Doubt doubt() const { return m_doubt; }
    // A plausible value came: min() and max() hold.
    bool hasTrusted() const { return m_hasTrusted; }
    const Plausible &plausible() const { return m_plausible; }
    // How many doubtful values came over the connection.
    qint64 doubtfulCount() const { return m_doubtfulCount; }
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
    Doubt judge(double value, qint64 timeMs) const;
    Doubt judgeStep(double value, qint64 timeMs) const;
    bool stepFits(double from, qint64 fromMs, double to, qint64 toMs) const;

    ArrivalPeriod m_period;
    StaleRule m_rule;
    Plausible m_plausible;
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_timeMs = 0;
    double m_trusted = 0;
    qint64 m_trustedMs = 0;
    qint64 m_doubtfulCount = 0;
    bool m_hasValue = false;
    bool m_hasTrusted = false;
    Doubt m_doubt = Doubt::None;
};
