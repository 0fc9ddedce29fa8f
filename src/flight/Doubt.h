#pragma once

#include <QtGlobal>

// Why a value cannot be trusted. None: it can.
enum class Doubt : quint8 {
    None,
    OutOfRange,   // outside the quantity's plausible range
    Jump,         // a step from the last value no model makes
    CellRange,    // a cell outside 2.0–4.5 V
    CellSum,      // the cells do not add up to the pack voltage
};
