/*
 * Turns decimated columns into graph points in key order, framed by the samples just outside the
 * range so that lines run on past its edges.
 */
#include "app/plots/PlotCurveData.h"

#include <limits>

namespace {

double seconds(double ms, qint64 originMs)
{
    return (ms - double(originMs)) / 1000;
}

} // namespace

void PlotCurveData::fill(QCPGraphDataContainer &out, const DecimatedSeries &d, qint64 t0, qint64 t1,
                         int width, qint64 originMs)
{
    // Appending in key order keeps the container's storage from the last redraw.
    out.clear();
    const double msPerColumn = double(t1 - t0) / width;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    if (d.before)
        out.add(QCPGraphData{seconds(double(d.before->timeMs), originMs), d.before->value});
    for (const DecimatedSeries::Column &c : d.columns) {
        // With t0 = 0, t1 = 1000 and width 100, a column is 10 ms wide and column 3 gets its
        // points at 32.5 and 37.5 ms.
        const double left = double(t0) + (c.column + 0.25) * msPerColumn;
        const double right = double(t0) + (c.column + 0.75) * msPerColumn;
        // Nothing to break from while the container is empty.
        if (!c.joinsPrevious && !out.isEmpty())
            out.add(QCPGraphData{seconds(left, originMs), gap});
        const bool rising = c.first <= c.last;
        out.add(QCPGraphData{seconds(left, originMs), rising ? c.min : c.max});
        out.add(QCPGraphData{seconds(right, originMs), rising ? c.max : c.min});
    }
    if (d.after)
        out.add(QCPGraphData{seconds(double(d.after->timeMs), originMs), d.after->value});
}
