#include "Quantity.h"

#include "base/SaturatingMs.h"

#include <algorithm>
#include <cmath>

void Quantity::update(double value, qint64 timeMs, Doubt doubt)
{
    m_doubt = doubt != Doubt::None ? doubt : judge(value, timeMs);
    if (m_doubt == Doubt::None) {
        m_min = m_hasTrusted ? std::min(m_min, value) : value;
        m_max = m_hasTrusted ? std::max(m_max, value) : value;
        m_trusted = value;
        m_trustedMs = timeMs;
        m_hasTrusted = true;
    } else {
        ++m_doubtfulCount;
    }
    m_value = value;
    m_timeMs = timeMs;
    m_hasValue = true;
    m_period.arrived(timeMs);
}

// Inlined into update(): most quantities have no step rule, and a call
// costs more than the range check.
Q_ALWAYS_INLINE Doubt Quantity::judge(double value, qint64 timeMs) const
{
    const Doubt range = m_plausible.check(value);
    if (range != Doubt::None || m_plausible.stepPerSecond <= 0 || !m_hasTrusted)
        return range;
    return judgeStep(value, timeMs);
}

// A step is measured from the last plausible value, or from the last value
// of all: a lone spike is doubtful, a level the sensor stays at is not.
Doubt Quantity::judgeStep(double value, qint64 timeMs) const
{
    if (stepFits(m_trusted, m_trustedMs, value, timeMs) || stepFits(m_value, m_timeMs, value, timeMs))
        return Doubt::None;
    return Doubt::Jump;
}

bool Quantity::stepFits(double from, qint64 fromMs, double to, qint64 toMs) const
{
    const double seconds = double(std::max<qint64>(SaturatingMs::between(fromMs, toMs), 0)) / 1000.0;
    return std::abs(to - from) <= m_plausible.stepSlack + m_plausible.stepPerSecond * seconds;
}

qint64 Quantity::staleAfterMs() const
{
    return std::max(m_rule.minMs, m_rule.periods * m_period.usualMs());
}

bool Quantity::isStale(qint64 nowMs) const
{
    return !m_hasValue || SaturatingMs::between(m_timeMs, nowMs) > staleAfterMs();
}
