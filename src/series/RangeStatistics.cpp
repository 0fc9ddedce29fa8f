/*
 * Turns the time range into sample indices and reads one summary; a reversed range or one without
 * samples gives zeros.
 */
#include "RangeStatistics.h"

RangeStatistics RangeStatistics::of(const Series &series, qint64 t0, qint64 t1)
{
    if (t1 <= t0)
        return {};
    const SeriesSamples::Summary s = series.samples().summary(series.lowerBound(t0), series.lowerBound(t1));
    if (s.count == 0)
        return {};
    return {s.count, s.min, s.max, s.sum / double(s.count)};
}
