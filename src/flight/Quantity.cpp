#include "Quantity.h"

#include <algorithm>

void Quantity::update(double value, qint64 timeMs)
{
    m_min = m_hasValue ? std::min(m_min, value) : value;
    m_max = m_hasValue ? std::max(m_max, value) : value;
    m_value = value;
    m_timeMs = timeMs;
    m_hasValue = true;
    m_period.arrived(timeMs);
}

qint64 Quantity::staleAfterMs() const
{
    return std::max(m_rule.minMs, m_rule.periods * m_period.usualMs());
}

bool Quantity::isStale(qint64 nowMs) const
{
    return !m_hasValue || nowMs - m_timeMs > staleAfterMs();
}
