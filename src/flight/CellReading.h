#pragma once

#include "BatteryPack.h"
#include "CellVoltages.h"
#include "Quantity.h"

// The lowest cell and the cells' sum as the pilot sees them. The cell frames
// give them while they are plausible: every cell within 2.0–4.5 V and, with
// a fresh pack voltage, their sum within 10 % of it. Otherwise the pack
// voltage is the better source: each cell is the pack voltage over the cell
// count, the count the pilot set or, in auto, the one the first pack voltage
// of the connection fits. Without it the frames' values stay, doubtful.
// Frames with a cell out of range beside a good pack voltage stay unbelieved
// for the connection.
class CellReading
{
public:
    CellReading(Quantity::StaleRule lowestRule, Quantity::StaleRule sumRule) : m_lowest(lowestRule), m_sum(sumRule)
    {
    }

    // Applies from the next frame on; keeps what was learned.
    void setPack(const BatteryPack &pack) { m_pack = pack; }
    const BatteryPack &pack() const { return m_pack; }
    // Forgets the values and the learned count; the pack setting stays.
    void reset();

    // After every hub frame: looks at what the frame changed.
    void frameTaken(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs)
    {
        // Most frames change neither.
        if ((packVolts.hasValue() && packVolts.timeMs() != m_packMs) ||
            (cells.lowest().hasValue() && cells.lowest().timeMs() != m_cellsMs))
            takeFrame(cells, packVolts, timeMs);
    }

    const Quantity &lowest() const { return m_lowest; }
    const Quantity &sum() const { return m_sum; }
    // The cells counted: from the frames, or the count the pack voltage is divided by.
    int count(const CellVoltages &cells) const { return m_derived ? *packCount() : cells.count(); }
    bool isDerived() const { return m_derived; }
    // The count the pack voltage is divided by, when there is one.
    std::optional<int> packCount() const;

private:
    void takeFrame(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs);
    Doubt judge(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs) const;
    void takeCells(const CellVoltages &cells, const Quantity &packVolts, qint64 timeMs);
    void derive(const Quantity &packVolts, qint64 timeMs);

    Quantity m_lowest;
    Quantity m_sum;
    BatteryPack m_pack;
    std::optional<int> m_learnedCount;
    qint64 m_cellsMs = -1;
    qint64 m_packMs = -1;
    bool m_framesDoubtful = false;
    bool m_framesRefuted = false;
    bool m_derived = false;
};
