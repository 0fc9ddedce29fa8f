/*
 * Turns the projected fixes into pixel positions, drops repeats of the same pixel and cuts the
 * rest into runs of one colour. Each run ends where the shade changes, the cursor is passed or the
 * link was lost. Drawing waits until all runs are gathered, because the pen width depends on their
 * total number of points.
 */
#include "TrackPainter.h"

#include "MapView.h"
#include "TrackProjection.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
// FrSky's own warning and critical levels lie near 45 and 42; a link at 90
// or more is as good as it gets.
constexpr float WeakSignal = 35;
constexpr float StrongSignal = 90;

float valueOf(const FlightTrack::Fix &fix, TrackColouring colouring)
{
    return colouring == TrackColouring::Signal ? fix.rssi : fix.altitude;
}
} // namespace

QColor TrackPainter::shadeColour(int shade)
{
    // Red through yellow to green for signal; the same ramp reads low to high for height.
    const double t = std::clamp(shade, 0, Shades - 1) / double(Shades - 1);
    return QColor::fromHsvF(float(t * 0.33), 0.9f, 0.85f);
}

TrackPainter::Range TrackPainter::range(const MapScene &scene)
{
    if (scene.colouring == TrackColouring::Signal)
        return {WeakSignal, StrongSignal};
    // Starts inverted, so without a single known altitude high stays below low.
    float low = INFINITY, high = -INFINITY;
    for (const FlightTrack::Fix &fix : scene.track->fixes()) {
        if (!std::isnan(fix.altitude)) {
            low = std::min(low, fix.altitude);
            high = std::max(high, fix.altitude);
        }
    }
    return {low, high};
}

int TrackPainter::shade(float value, Range range)
{
    // An unknown value gives -1, drawn grey. A range without width, such as level flight, gives
    // the top shade and avoids dividing by zero.
    if (std::isnan(value) || !(range.high > range.low))
        return std::isnan(value) ? -1 : Shades - 1;
    // For signal from 35 to 90, 62.5 is halfway and gives shade 8; 90 itself gives 16, which the
    // clamp brings back to 15.
    return std::clamp(int((value - range.low) / (range.high - range.low) * Shades), 0, Shades - 1);
}

void TrackPainter::paint(QPainter &painter, const MapView &view, const MapScene &scene) const
{
    if (!scene.track || scene.track->empty())
        return;
    const auto &points = scene.track->points();
    const auto &fixes = scene.track->fixes();
    const Range valueRange = range(scene);
    const double world = view.worldSize();
    const QPointF origin = view.origin();
    // A negative cursor means the whole track counts as flown; otherwise the fixes after it are
    // drawn faint.
    const int flown = scene.cursor < 0 ? int(points.size()) - 1 : scene.cursor;

    struct Run
    {
        QPolygonF points;
        QColor colour;
    };
    std::vector<Run> runs;
    qsizetype drawn = 0;
    QPolygonF run;
    // No shade is -2, so the first fix always opens a run.
    int runShade = -2;
    bool runFlown = true;
    auto flush = [&] {
        if (run.size() > 1) {
            QColor colour = runShade < 0 ? QColor(90, 90, 90) : shadeColour(runShade);
            if (!runFlown)
                colour.setAlpha(90);
            drawn += run.size();
            runs.push_back({run, colour});
        }
    };
    long lastX = LONG_MIN, lastY = LONG_MIN;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x() * world - origin.x();
        const double y = points[i].y() * world - origin.y();
        const long px = std::lround(x), py = std::lround(y);
        // The cursor's fix and the final one are kept even on a repeated pixel, so the flown part
        // and the track end at their exact points.
        const bool last = i + 1 == points.size() || int(i) == flown;
        const bool broken = fixes[i].afterLoss;
        if (px == lastX && py == lastY && !last && !broken)
            continue;
        lastX = px;
        lastY = py;
        const int s = shade(valueOf(fixes[i], scene.colouring), valueRange);
        const bool isFlown = int(i) <= flown;
        if (s != runShade || isFlown != runFlown || broken) {
            flush();
            // A colour change starts from the previous point, leaving no gap in the line; a fix
            // after a loss starts at itself, so no line bridges the loss. In that case the point
            // is added twice, which lets even a lone fix pass the size check in flush().
            const QPointF joint = run.isEmpty() || broken ? QPointF(x, y) : run.last();
            run.clear();
            run << joint;
            runShade = s;
            runFlown = isFlown;
        }
        run << QPointF(x, y);
    }
    flush();

    // A flight's track is drawn bold; a day of them in hair lines, which the
    // raster engine draws several times faster than wide strokes.
    const bool bold = drawn <= BoldPoints;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Run &r : runs) {
        painter.setPen(bold ? QPen(r.colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(r.colour, 1));
        painter.drawPolyline(r.points);
    }
    painter.restore();
}
