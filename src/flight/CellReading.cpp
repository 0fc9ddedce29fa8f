/*
 * Decides whether the lowest cell and the sum come from the cell frames or from the pack voltage,
 * and stores the winner in one pair of quantities. takeFrame tells from time stamps which input is
 * new. New cells are judged first, and derive steps in when they are doubtful. From then on each
 * new pack voltage refreshes the derived pair, until a set of cells passes again.
 */
#include "CellReading.h"

#include "QuantityCatalog.h"

#include <cmath>

std::optional<int> CellReading::packCount() const
{
    // The learned count stays stored beneath the pilot's, so setting 0 cells brings it back.
    return m_pack.cells > 0 ? std::optional<int>(m_pack.cells) : m_learnedCount;
}

void CellReading::reset()
{
    // The assignment below replaces the whole object, the pack included, so the pack is carried
    // across it.
    const BatteryPack pack = m_pack;
    *this = CellReading(m_lowest.staleRule(), m_sum.staleRule());
    m_pack = pack;
}

void CellReading::takeFrame(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs)
{
    const bool packNew = packVolts.hasValue() && packVolts.timeMs() != m_packMs;
    if (packNew) {
        m_packMs = packVolts.timeMs();
        // Learned once, while the pack is fresh: 12.6 V of LiPo fits 3 cells, but the same pack
        // sagged to 8.4 V would fit 2.
        if (!m_learnedCount && !packVolts.isDoubtful())
            m_learnedCount = m_pack.countFor(packVolts.value());
    }
    const Quantity &framesLowest = cells.lowest();
    // Cells go first: takeCells already derives from this pack voltage if it has to, so the other
    // branch would repeat the work.
    if (framesLowest.hasValue() && framesLowest.timeMs() != m_cellsMs) {
        m_cellsMs = framesLowest.timeMs();
        takeCells(cells, packVolts, timeMs);
    } else if (packNew && m_framesDoubtful) {
        derive(packVolts, timeMs);
    }
}

void CellReading::takeCells(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs)
{
    // Cells once out of range beside a good pack voltage are not believed
    // again: a wrapped value may land near a true one by chance. A sum off
    // the pack alone may be a sag between the two readings, and passes.
    const Doubt doubt = m_framesRefuted ? Doubt::CellRange : judge(cells, packVolts, timeMs);
    m_framesDoubtful = doubt != Doubt::None;
    m_derived = false;
    if (m_framesDoubtful)
        derive(packVolts, timeMs);
    // The refusal needs m_derived: without a usable pack voltage and count there is nothing better
    // to show, and the next cells are judged afresh.
    m_framesRefuted = m_framesRefuted || (m_derived && doubt == Doubt::CellRange);
    if (!m_derived) {
        m_lowest.update(cells.lowest().value(), timeMs, doubt);
        m_sum.update(cells.sum().value(), timeMs, doubt);
    }
}

Doubt CellReading::judge(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs) const
{
    // The range is tested before the sum because only CellRange can refuse the frames for good.
    for (int i = 0; i < cells.count(); ++i) {
        if (cells.cell(i).isDoubtful())
            return Doubt::CellRange;
    }
    if (!packVolts.hasValue() || packVolts.isDoubtful() || packVolts.isStale(timeMs))
        return Doubt::None;
    const double pack = packVolts.value();
    const bool adds = std::abs(cells.sum().value() - pack) <= QuantityCatalog::CellSumTolerance * pack;
    return adds ? Doubt::None : Doubt::CellSum;
}

void CellReading::derive(const Quantity &packVolts, qint64 timeMs)
{
    const std::optional<int> count = packCount();
    // Leaving early keeps m_derived as it is: takeCells has just cleared it, so the frames' values
    // get stored.
    if (!count || !packVolts.hasValue() || packVolts.isDoubtful() || packVolts.isStale(timeMs))
        return;
    m_derived = true;
    // This is the mean cell: 11.1 V over 3 cells gives 3.7 V, and one weak cell does not show.
    m_lowest.update(packVolts.value() / *count, timeMs);
    m_sum.update(packVolts.value(), timeMs);
}
