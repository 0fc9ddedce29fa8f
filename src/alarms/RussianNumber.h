#pragma once

#include <QString>

// Numbers as a Russian voice says them, for the callouts: whole numbers in
// words with the noun in the form the number asks for, and volts with tenths
// ("три и четыре десятых вольта").
class RussianNumber
{
public:
    enum class Gender { Masculine, Feminine };

    // |n| below a million; "ноль" for 0, "минус" before a negative.
    static QString words(qint64 n, Gender gender = Gender::Masculine);
    // The noun's form after n: one ("метр"), few ("метра"), many ("метров").
    static QString plural(qint64 n, const QString &one, const QString &few, const QString &many);

    static QString volts(double value);
    static QString metres(double value);
    static QString seconds(double value);
    static QString minutes(double value);
    static QString percent(double value);
};
