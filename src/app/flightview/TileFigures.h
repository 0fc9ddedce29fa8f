#pragma once

#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

// The drawings of the flight tiles, each in the rectangle it is given.
namespace TileFigures {

// An arrow from the centre towards `degrees`, clockwise from up.
void arrow(QPainter &painter, const QRectF &area, double degrees, const QColor &colour);

// Vertical bars side by side, each filled to its share of `full`, with a
// line across all of them at every mark; a bar below the highest mark is
// filled in the marks' colour.
struct Bars
{
    std::vector<std::optional<double>> values;
    std::vector<double> marks;
    double full = 1;
};
void bars(QPainter &painter, const QRectF &area, const Bars &bars, const QColor &fill,
          const QColor &markColour, const QColor &frame);

// One gauge a cell, filled from `empty` to `full` volts.
void cells(QPainter &painter, const QRectF &area, const std::vector<double> &volts, double empty, double full,
           const QColor &fill, const QColor &frame);

} // namespace TileFigures
