#pragma once

#include <QString>

// What names a series: a stable id for code, a Russian label and a unit for people.
struct SeriesInfo
{
    QString id;
    QString label;
    QString unit;
};
