#pragma once

#include <QtNumeric>

#include <limits>

// Milliseconds on a clock that may hold whatever a garbled record made of
// it: a difference or a sum past the 64-bit range stops at its end instead
// of overflowing, so such a step reads as the longest one there is.
class SaturatingMs
{
public:
    // to − from.
    static qint64 between(qint64 from, qint64 to)
    {
        qint64 d;
        if (Q_UNLIKELY(qSubOverflow(to, from, &d)))
            return to > from ? Max : Min;
        return d;
    }
    static qint64 sum(qint64 a, qint64 b)
    {
        qint64 s;
        if (Q_UNLIKELY(qAddOverflow(a, b, &s)))
            return a > 0 ? Max : Min;
        return s;
    }
    static qint64 product(qint64 a, qint64 b)
    {
        qint64 p;
        if (Q_UNLIKELY(qMulOverflow(a, b, &p)))
            return (a < 0) == (b < 0) ? Max : Min;
        return p;
    }
    // done × 100 / total; past the 64-bit range, near enough for a progress.
    static qint64 percent(qint64 done, qint64 total)
    {
        qint64 scaled;
        if (Q_UNLIKELY(qMulOverflow(done, qint64(100), &scaled)))
            return done / qMax<qint64>(total / 100, 1);
        return scaled / total;
    }

private:
    static constexpr qint64 Max = std::numeric_limits<qint64>::max();
    static constexpr qint64 Min = std::numeric_limits<qint64>::min();
};
