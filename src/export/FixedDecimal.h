#pragma once

#include <QByteArray>

// Numbers with a fixed count of decimals and a point, whatever the locale:
// "55.7512345", "-3.20". A value that rounds to zero loses its minus sign.
class FixedDecimal
{
public:
    static void append(QByteArray &out, double value, int decimals);
};
