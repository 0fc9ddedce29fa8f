/*
 * Unpacks one cell per frame, learns the cell count from the order of the indexes, and works out
 * the lowest cell and the sum anew after each accepted cell. accept keeps the run and the count;
 * updateTotals relies on that count and on the usual frame period.
 */
#include "CellVoltages.h"

#include "QuantityCatalog.h"
#include "base/SaturatingMs.h"

#include <algorithm>

CellVoltages::CellVoltages(Quantity::StaleRule lowestRule, Quantity::StaleRule sumRule)
    : m_lowest(lowestRule), m_sum(sumRule)
{
    m_cells.fill(Quantity({}, QuantityCatalog::CellVolts));
}

void CellVoltages::update(qint16 word, qint64 timeMs)
{
    // The word's low byte is the first one sent: 0x3417 gives bytes 0x17 and 0x34, so index 1 and
    // 0x734 = 1844 steps, or 3.688 V.
    const int first = word & 0xFF;
    const int second = (word >> 8) & 0xFF;
    const int index = first >> 4;
    const int steps = (first & 0x0F) << 8 | second;
    // A zero reading is dropped before accept, so it neither continues nor breaks the run.
    if (steps == 0 || !accept(index, timeMs))
        return;
    m_cells[std::size_t(index)].update(steps * VoltsPerStep, timeMs);
    m_framePeriod.arrived(timeMs);
    updateTotals(timeMs);
}

bool CellVoltages::accept(int index, qint64 timeMs)
{
    // With a usual period of 1200 ms the limit is 1800 ms; up to 1000 ms GapMs rules.
    const qint64 gapMs = std::max(GapMs, 3 * m_framePeriod.usualMs() / 2);
    if (m_lastFrameMs >= 0 && SaturatingMs::between(m_lastFrameMs, timeMs) > gapMs)
        m_run = -1;
    m_lastFrameMs = timeMs;
    // After 0, 1, 2 the run is 3, and the next 0 makes that the count. A broken run leaves the old
    // count standing.
    if (index == 0) {
        if (m_run > 0)
            m_count = m_run;
        m_run = 1;
        return true;
    }
    if (index == m_run) {
        ++m_run;
        return true;
    }
    m_run = -1;
    // A known cell out of turn still delivers its voltage, though the run is lost until the next
    // index 0.
    return index < m_count;
}

void CellVoltages::updateTotals(qint64 timeMs)
{
    if (m_count == 0)
        return;
    const qint64 freshMs = std::max(Quantity::MinStaleMs, 3 * m_count * m_framePeriod.usualMs());
    double lowest = 0;
    double sum = 0;
    for (int i = 0; i < m_count; ++i) {
        const Quantity &c = m_cells[std::size_t(i)];
        // One missing or old cell leaves both totals as they were, rather than mixing rounds.
        if (!c.hasValue() || SaturatingMs::between(c.timeMs(), timeMs) > freshMs)
            return;
        lowest = i == 0 ? c.value() : std::min(lowest, c.value());
        sum += c.value();
    }
    m_lowest.update(lowest, timeMs);
    m_sum.update(sum, timeMs);
}
