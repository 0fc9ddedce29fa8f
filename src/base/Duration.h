#pragma once

#include <QString>

// A span of time as hours, minutes and seconds ("1:05:09"). Minutes and
// seconds always take two digits; hours as many as they need, or at least
// two; a negative span is the same text after a minus.
class Duration
{
public:
    enum class Hours { AsNeeded, TwoDigits };
    enum class Fraction { None, Milliseconds };

    static QString text(qint64 ms, Hours hours = Hours::AsNeeded, Fraction fraction = Fraction::None);
};
