#pragma once

#include "Series.h"

// Lowest, highest and mean value of a series over a time range [t0, t1).
struct RangeStatistics
{
    qint64 count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;

    // From the samples' min/max/sum levels: O(log n) for any range.
    static RangeStatistics of(const Series &series, qint64 t0, qint64 t1);
};
