#pragma once

#include "Quantity.h"

#include <array>

// The cells of a LiPo pack from the hub's 0x06 frames: one cell a frame,
// the cell's index in the high half of the first byte, its voltage in
// 1/500 V as twelve bits (the first byte's low half, then the second byte).
//
// The count is learned from the senders' round: cells come in turn from
// index 0 (FLVS-01, Betaflight), so when index 0 comes again after an
// unbroken run 0, 1, …, n−1, the pack has n cells. An index that neither
// continues the current run nor lies below the count learned so far is
// ignored, and so is a cell reading 0 V. A pause in the cells breaks the
// run: after a gap the count is learned again only from a whole round, never
// from one cut by the gap. A cell outside 2.0–4.5 V is doubtful. The lowest
// cell and the sum exist
// once a round is complete and every cell is fresh: at most three rounds
// old (3 s at least), a round being the count times the usual time between
// cell frames.
class CellVoltages
{
public:
    static constexpr int MaxCells = 16;
    static constexpr double VoltsPerStep = 1.0 / 500;

    // Cell frames further apart than this, and 1.5 usual periods, are a gap.
    static constexpr qint64 GapMs = 1500;

    CellVoltages() : CellVoltages({}, {}) {}
    CellVoltages(Quantity::StaleRule lowestRule, Quantity::StaleRule sumRule);

    void update(qint16 word, qint64 timeMs);
    void reset() { *this = CellVoltages(m_lowest.staleRule(), m_sum.staleRule()); }

    // 0 until a whole round was seen.
    int count() const { return m_count; }
    const Quantity &cell(int index) const { return m_cells[std::size_t(index)]; }
    const Quantity &lowest() const { return m_lowest; }
    const Quantity &sum() const { return m_sum; }

private:
    bool accept(int index, qint64 timeMs);
    void updateTotals(qint64 timeMs);

    std::array<Quantity, MaxCells> m_cells;
    ArrivalPeriod m_framePeriod;
    Quantity m_lowest;
    Quantity m_sum;
    qint64 m_lastFrameMs = -1;
    int m_count = 0;
    int m_run = 0; // length of the unbroken run from index 0, or -1 once broken
};
