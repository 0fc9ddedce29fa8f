/*
 * Turns decimated columns into graph points, with times in seconds from an origin. Each column
 * gives two points, its minimum and maximum, and the neighbours outside the range carry the line
 * past both edges.
 */
#include "PlotCurveData.h"

#include <limits>

namespace {

double seconds(double ms, qint64 originMs)
{
    return (ms - double(originMs)) / 1000;
}

} // namespace

QVector<QCPGraphData> PlotCurveData::points(const DecimatedSeries &d, qint64 t0, qint64 t1, int width,
                                            qint64 originMs)
{
    QVector<QCPGraphData> out;
    out.reserve(qsizetype(d.columns.size()) * 3 + 2);
    const double msPerColumn = double(t1 - t0) / width;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    if (d.before)
        out.append({seconds(double(d.before->timeMs), originMs), d.before->value});
    for (const DecimatedSeries::Column &c : d.columns) {
        // At 10 ms a column and t0 of 0, column 3 has its points at 32.5 and 37.5 ms.
        const double left = double(t0) + (c.column + 0.25) * msPerColumn;
        const double right = double(t0) + (c.column + 0.75) * msPerColumn;
        // A NaN value makes the plot break the line here.
        if (!c.joinsPrevious && !out.isEmpty())
            out.append({seconds(left, originMs), gap});
        const bool rising = c.first <= c.last;
        out.append({seconds(left, originMs), rising ? c.min : c.max});
        out.append({seconds(right, originMs), rising ? c.max : c.min});
    }
    if (d.after)
        out.append({seconds(double(d.after->timeMs), originMs), d.after->value});
    return out;
}
