#pragma once

#include <QString>
#include <QtGlobal>

// A stored value's key, what it is while nothing readable is stored, and
// what a stored one must be to be taken.
struct NumberKey
{
    const char *name;
    double fallback;
    double minimum;
    double maximum;
    // Within the range, only these; any when null.
    bool (*allowed)(double) = nullptr;
};

struct WholeKey
{
    const char *name;
    qint64 fallback;
    qint64 minimum;
    qint64 maximum;
    // Within the range, only these; any when null.
    bool (*allowed)(qint64) = nullptr;
};

struct BoolKey
{
    const char *name;
    bool fallback;
};

struct TextKey
{
    const char *name;
    const char *fallback;
    // Any text when null.
    bool (*valid)(const QString &) = nullptr;
};
