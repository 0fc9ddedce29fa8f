#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// A series reduced to what a plot of a given width can show: for every pixel
// column with samples, the first, last, lowest and highest value, and whether
// the curve runs on into it from the sample before. Pauses narrower than a
// column cannot show and stay inside it.
struct DecimatedSeries
{
    struct Column
    {
        int column;
        float first;
        float last;
        float min;
        float max;
        // False at the start of a piece: nothing may be drawn from the sample before.
        bool joinsPrevious;
    };
    struct Point
    {
        qint64 timeMs;
        float value;
    };

    std::vector<Column> columns; // ascending, columns with samples only
    // The samples just outside the range, present only where the curve runs on
    // to them, so the line reaches the plot's edges.
    std::optional<Point> before;
    std::optional<Point> after;
};
