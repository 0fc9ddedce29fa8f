#pragma once

#include <QByteArray>

// Numbers with a fixed count of decimals and a point, whatever the locale:
// "55.7512345", "-3.20". A value that rounds to zero loses its minus sign;
// a value that is not finite writes nothing. Exports write dozens a row, so
// the usual sizes go through integer arithmetic.
class FixedDecimal
{
public:
    static constexpr int MaxSize = 400;
    // Writes at most MaxSize characters at `out`; returns how many.
    static int write(char *out, double value, int decimals);
    static void append(QByteArray &out, double value, int decimals);
};
