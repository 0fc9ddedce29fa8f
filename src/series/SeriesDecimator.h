#pragma once

#include "DecimatedSeries.h"
#include "Series.h"

// Reduces a time range of a series to pixel columns. Column c of `width`
// covers the times t with floor((t - t0) · width / (t1 - t0)) = c. The cost is
// O(width · log n): each column boundary is a binary search and each column's
// min and max come from the samples' min/max levels, however many hours the
// range holds.
class SeriesDecimator
{
public:
    static DecimatedSeries decimate(const Series &series, qint64 t0, qint64 t1, int width);
    // The same into `out`, whose storage is used again: a redraw allocates nothing.
    static void decimate(const Series &series, qint64 t0, qint64 t1, int width, DecimatedSeries &out);
    // The time at which column c starts.
    static qint64 columnStartMs(qint64 t0, qint64 t1, int width, int column);
};
