#pragma once

#include "series/DecimatedSeries.h"

#include <qcustomplot.h>

// Turns a series' pixel columns into a line graph's points: two a column, its
// low and high in the order the samples went, so a column full of samples
// draws as a vertical stroke and joins its neighbours the right way; a point
// with no value before every piece, which QCustomPlot draws as a break.
class PlotCurveData
{
public:
    // The columns of `width` over [t0, t1) into `out`, emptied first; keys in seconds after originMs.
    static void fill(QCPGraphDataContainer &out, const DecimatedSeries &d, qint64 t0, qint64 t1, int width,
                     qint64 originMs);
};
