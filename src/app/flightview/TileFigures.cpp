/*
 * Paints an arrow and two kinds of upright gauge, keeping nothing between calls. Bars and cells
 * split the area into equal slots, turn each value into a fraction of the slot's height through
 * share, fill from the bottom up and then outline the slot. Painter changes lie between save and
 * restore, so the caller's pen, brush and transform come back.
 */
#include "app/flightview/TileFigures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace TileFigures {

namespace {

double share(double value, double low, double high)
{
    return std::clamp((value - low) / (high - low), 0.0, 1.0);
}

QPen framePen(const QColor &colour, const QRectF &area)
{
    return QPen(colour, std::max(1.0, std::min(area.width(), area.height()) / 60));
}

} // namespace

void arrow(QPainter &painter, const QRectF &area, double degrees, const QColor &colour)
{
    // Half the shorter side, so the arrow stays inside the area at any angle.
    const double r = std::min(area.width(), area.height()) / 2;
    QPainterPath path;
    path.moveTo(0, -r);
    path.lineTo(0.55 * r, 0.1 * r);
    path.lineTo(0.2 * r, 0.1 * r);
    path.lineTo(0.2 * r, 0.9 * r);
    path.lineTo(-0.2 * r, 0.9 * r);
    path.lineTo(-0.2 * r, 0.1 * r);
    path.lineTo(-0.55 * r, 0.1 * r);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved first, then turned, so the path, drawn around 0,0, rotates about the area's centre.
    painter.translate(area.center());
    painter.rotate(degrees);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

void bars(QPainter &painter, const QRectF &area, const Bars &b, const QColor &fill, const QColor &markColour,
          const QColor &frame)
{
    const int n = int(b.values.size());
    if (n == 0)
        return;
    const double gap = area.width() * 0.12;
    const double width = (area.width() - gap * (n - 1)) / n;
    const double warnBelow = b.marks.empty() ? 0 : *std::max_element(b.marks.begin(), b.marks.end());
    painter.save();
    for (int i = 0; i < n; ++i) {
        const QRectF slot(area.left() + i * (width + gap), area.top(), width, area.height());
        // An absent value still takes its slot and frame, so the other bars keep their places.
        if (const std::optional<double> v = b.values[std::size_t(i)]) {
            const double h = slot.height() * share(*v, 0, b.full);
            painter.fillRect(QRectF(slot.left(), slot.bottom() - h, slot.width(), h),
                             *v < warnBelow ? markColour : fill);
        }
        painter.setPen(framePen(frame, area));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(slot);
    }
    painter.setPen(QPen(markColour, std::max(2.0, area.height() / 50), Qt::DashLine));
    for (double mark : b.marks) {
        const double y = area.bottom() - area.height() * share(mark, 0, b.full);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.restore();
}

void cells(QPainter &painter, const QRectF &area, const std::vector<double> &volts, double empty, double full,
           const QColor &fill, const QColor &frame)
{
    const int n = int(volts.size());
    if (n == 0)
        return;
    const double gap = area.width() * 0.04;
    // Capped at 0.8 of the height, so a few cells stay narrow and leave room at the right: one
    // cell in 200 by 50 is 40 wide.
    const double width = std::min((area.width() - gap * (n - 1)) / n, area.height() * 0.8);
    painter.save();
    for (int i = 0; i < n; ++i) {
        const QRectF slot(area.left() + i * (width + gap), area.top(), width, area.height());
        const double h = slot.height() * share(volts[std::size_t(i)], empty, full);
        painter.fillRect(QRectF(slot.left(), slot.bottom() - h, slot.width(), h), fill);
        painter.setPen(framePen(frame, area));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(slot);
    }
    painter.restore();
}

} // namespace TileFigures
