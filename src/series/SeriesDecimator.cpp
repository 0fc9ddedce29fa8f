/*
 * Walks the samples of a time range column by column, jumping from each column's first sample to
 * the next column's by binary search, then looks at the samples just outside for lines that cross
 * the edges.
 */
#include "SeriesDecimator.h"

#include <algorithm>

qint64 SeriesDecimator::columnStartMs(qint64 t0, qint64 t1, int width, int column)
{
    // The least t with (t - t0) · width ≥ column · span.
    const qint64 scaled = qint64(column) * (t1 - t0);
    // Rounds up: for t0 = 0, t1 = 10 and width 3, column 1 starts at (10 + 2) / 3 = 4, since 3 ms
    // still gives 3 · 3 / 10 = 0.
    return t0 + (scaled + width - 1) / width;
}

DecimatedSeries SeriesDecimator::decimate(const Series &series, qint64 t0, qint64 t1, int width)
{
    DecimatedSeries result;
    decimate(series, t0, t1, width, result);
    return result;
}

void SeriesDecimator::decimate(const Series &series, qint64 t0, qint64 t1, int width, DecimatedSeries &result)
{
    result.columns.clear();
    result.before.reset();
    result.after.reset();
    if (width <= 0 || t1 <= t0 || series.isEmpty())
        return;
    const qint64 first = series.lowerBound(t0);
    const qint64 end = series.lowerBound(t1, first);
    qint64 start = first;
    for (int c = 0; start < end; ++c) {
        // Columns without samples are skipped, not searched.
        c = std::max(c, int((series.timeAt(start) - t0) * width / (t1 - t0)));
        // The last column ends where the range does, which is already known.
        const qint64 next =
            c + 1 == width ? end : series.lowerBound(columnStartMs(t0, t1, width, c + 1), start);
        // The sample at start lies in column c, so next is past it: the summary is not empty, next
        // - 1 is valid and the loop moves on.
        const SeriesSamples::Summary s = series.samples().summary(start, next);
        result.columns.push_back(
            {c, series.valueAt(start), series.valueAt(next - 1), s.min, s.max, !series.startsPiece(start)});
        start = next;
    }
    // With no sample inside, the samples either side may still be one line across.
    if (first > 0 && first < series.size() && !series.startsPiece(first))
        result.before = DecimatedSeries::Point{series.timeAt(first - 1), series.valueAt(first - 1)};
    if (end < series.size() && !series.startsPiece(end))
        result.after = DecimatedSeries::Point{series.timeAt(end), series.valueAt(end)};
}
