/*
 * Paints one frame of the map in layers, each over the one before: background and tiles, rings,
 * track, markers, then scale bar, north arrow and corner texts. render() runs the layers;
 * paintTiles() goes over the visible tile grid and returns counts, which decide afterwards whether
 * the credit is shown and what the missing line says. Positions come from MapView in view pixels,
 * and lengths in metres from the Mercator scale at a latitude.
 */
#include "MapRenderer.h"

#include "DistanceText.h"
#include "MapView.h"
#include "TileSource.h"
#include "TileStore.h"
#include "WebMercator.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor GridBackground(236, 234, 228);
const QColor GridLine(200, 198, 190);
// Eight zooms up a 256-pixel tile's part is one pixel.
constexpr int StandInLevels = 8;

// 1, 2 or 5 times a power of ten, the largest not above `most`.
double niceStep(double most)
{
    // For 340 the power is 100; 500 is too much, so the answer is 200. `most` must be above zero,
    // as its logarithm is taken.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (double factor : {5.0, 2.0, 1.0})
        if (factor * power <= most)
            return factor * power;
    return power;
}
} // namespace

MapRenderer::Result MapRenderer::render(QPainter &painter, const MapView &view, const MapScene &scene,
                                        TileStore *tiles) const
{
    // Must come first: it fills the whole view with the background and would cover anything drawn
    // earlier.
    Result result = paintTiles(painter, view, tiles);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (scene.home && scene.rings)
        paintRings(painter, view, *scene.home);
    m_track.paint(painter, view, scene);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (scene.home)
        paintHome(painter, view.toScreen(*scene.home));
    if (scene.pilot)
        paintPilot(painter, view.toScreen(*scene.pilot));
    if (scene.model)
        paintModel(painter, view.toScreen(*scene.model), scene.modelCourse);
    paintScaleBar(painter, view);
    paintNorthArrow(painter, view);
    // A store can be there with no source chosen; missingText() then reports that instead of
    // counts.
    const TileSource *source = tiles ? tiles->source() : nullptr;
    // A tile scaled up is the source's picture still, and carries its credit.
    if (source && result.tilesShown + result.tilesStandIn > 0 && !source->attribution().isEmpty())
        paintCornerText(painter, view, source->attribution(), Qt::BottomRightCorner);
    result.missingLine = missingText(result, source != nullptr);
    if (!result.missingLine.isEmpty())
        paintCornerText(painter, view, result.missingLine, Qt::TopLeftCorner);
    return result;
}

QString MapRenderer::missingText(const Result &result, bool haveSource)
{
    const QString &failure = result.failure;
    if (!haveSource)
        return QStringLiteral("Подложка не выбрана: сетка вместо карты");
    if (result.tilesMissing == 0)
        return {};
    const QString count =
        QStringLiteral("Нет %1 из %2 плиток").arg(result.tilesMissing).arg(result.tilesMissing + result.tilesShown);
    return failure.isEmpty() ? count + QStringLiteral(": загружаются") : count + QStringLiteral(": ") + failure;
}

MapRenderer::Result MapRenderer::paintTiles(QPainter &painter, const MapView &view, TileStore *tiles) const
{
    Result result;
    const int n = 1 << view.zoom();
    const QPointF origin = view.origin();
    const int size = WebMercator::TileSize;
    // floor, not a plain cast: the origin is negative when the view reaches past the world's west
    // or north edge. At -100 floor gives column -1, while a cast gives 0 and leaves a strip
    // without tiles.
    const int firstX = int(std::floor(origin.x() / size)), firstY = int(std::floor(origin.y() / size));
    // The -1 takes the last visible pixel: from origin 0 a width of 512 ends in column 511 / 256 =
    // 1, not in an unseen column 2.
    const int lastX = int(std::floor((origin.x() + view.size().width() - 1) / size));
    const int lastY = int(std::floor((origin.y() + view.size().height() - 1) / size));
    painter.fillRect(QRect(QPoint(0, 0), view.size()), GridBackground);
    painter.setPen(GridLine);
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const QPoint at(int(std::lround(tx * size - origin.x())), int(std::lround(ty * size - origin.y())));
            if (ty < 0 || ty >= n)
                continue;
            // Columns wrap round the world, rows do not: at zoom 2, n is 4 and column -1 becomes
            // 3. The second % is for columns that are not negative, where adding n overshoots.
            const TileId id{view.zoom(), ((tx % n) + n) % n, ty};
            const QImage *image = tiles ? tiles->tile(id) : nullptr;
            if (image) {
                painter.drawImage(QRect(at, QSize(size, size)), *image);
                ++result.tilesShown;
            } else {
                if (tiles && paintStandIn(painter, QRect(at, QSize(size, size)), id, *tiles))
                    ++result.tilesStandIn;
                else
                    painter.drawRect(QRect(at, QSize(size, size)));
                ++result.tilesMissing;
                if (tiles && result.failure.isEmpty())
                    result.failure = tiles->failureOf(id);
            }
        }
    }
    return result;
}

// The nearest smaller zoom's tile the store already has, its part over this
// tile scaled up: coarse, but the map is not a hole while the tile comes.
bool MapRenderer::paintStandIn(QPainter &painter, const QRect &target, const TileId &id, const TileStore &tiles) const
{
    for (int up = 1; up <= std::min(id.z, StandInLevels); ++up) {
        const TileId parent{id.z - up, id.x >> up, id.y >> up};
        const QImage *image = tiles.cached(parent);
        if (!image)
            continue;
        // Side of the square to cut out, from the image's own width, so images larger than 256
        // pixels work too. Two zooms up, a 256-pixel image gives 64; tile x 13 has parent 3 and
        // lies 13 - 12 = 1 part in, at pixel 64.
        const double part = double(image->width()) / (1 << up);
        const QRectF source((id.x - (parent.x << up)) * part, (id.y - (parent.y << up)) * part, part, part);
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(target), *image, source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return true;
    }
    return false;
}

void MapRenderer::paintRings(QPainter &painter, const MapView &view, const GeoPoint &home) const
{
    const QPointF centre = view.toScreen(home);
    const double metresPerPixel = WebMercator::metresPerPixel(home.latitude(), view.zoom());
    const double half = std::min(view.size().width(), view.size().height()) / 2.0;
    // A third of the half side, so the third ring stays within the view when home is at its
    // centre. With half 300 pixels and 2 m per pixel the limit is 200 m, giving radii of 100, 200
    // and 300 pixels.
    const double step = niceStep(half * metresPerPixel / 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 70, 160, 150), 1.2, Qt::DashLine));
    for (int ring = 1; ring <= 3; ++ring) {
        const double radius = ring * step / metresPerPixel;
        painter.drawEllipse(centre, radius, radius);
        painter.drawText(centre + QPointF(radius + 3, -3), DistanceText::metres(ring * step));
    }
}

void MapRenderer::paintHome(QPainter &painter, QPointF at) const
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(30, 90, 200));
    QPolygonF house;
    house << at + QPointF(0, -10) << at + QPointF(8, -2) << at + QPointF(6, -2) << at + QPointF(6, 7)
          << at + QPointF(-6, 7) << at + QPointF(-6, -2) << at + QPointF(-8, -2);
    painter.drawPolygon(house);
}

void MapRenderer::paintPilot(QPainter &painter, QPointF at) const
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(20, 150, 60));
    painter.drawEllipse(at, 7, 7);
}

void MapRenderer::paintModel(QPainter &painter, QPointF at, double course) const
{
    painter.save();
    painter.translate(at);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(215, 30, 30));
    // The course is NaN when unknown, as it is by default in MapScene; a circle then claims no
    // direction.
    if (std::isnan(course)) {
        painter.drawEllipse(QPointF(0, 0), 8, 8);
    } else {
        // QPainter turns clockwise in degrees, so the arrow drawn pointing up shows 0 as north and
        // 90 as east.
        painter.rotate(course);
        QPolygonF arrow;
        arrow << QPointF(0, -14) << QPointF(9, 10) << QPointF(0, 5) << QPointF(-9, 10);
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

void MapRenderer::paintScaleBar(QPainter &painter, const MapView &view) const
{
    const GeoPoint centre = view.geoAt(QPointF(view.size().width() / 2.0, view.size().height() / 2.0));
    const double metresPerPixel = WebMercator::metresPerPixel(centre.latitude(), view.zoom());
    // The bar is at most 120 pixels long: at 3 m per pixel the limit is 360 m, so it marks 200 m
    // over about 67 pixels.
    const double metres = niceStep(120 * metresPerPixel);
    const double length = metres / metresPerPixel;
    const QPointF left(12, view.size().height() - 14);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(left, left + QPointF(length, 0));
    painter.drawLine(left, left + QPointF(0, -6));
    painter.drawLine(left + QPointF(length, 0), left + QPointF(length, -6));
    painter.drawText(left + QPointF(4, -5), DistanceText::metres(metres));
}

void MapRenderer::paintNorthArrow(QPainter &painter, const MapView &view) const
{
    // Fixed upwards, since MapView has no rotation.
    const QPointF top(view.size().width() - 24, 12);
    QPolygonF arrow;
    arrow << top << top + QPointF(8, 22) << top + QPointF(0, 17) << top + QPointF(-8, 22);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(top + QPointF(-10, 24), QSizeF(20, 16)), Qt::AlignCenter, QStringLiteral("С"));
}

void MapRenderer::paintCornerText(QPainter &painter, const MapView &view, const QString &text,
                                  Qt::Corner corner) const
{
    const QFontMetrics metrics(painter.font());
    const QSize box(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    // Corners other than top left land at the bottom right.
    const QPoint at = corner == Qt::TopLeftCorner
                          ? QPoint(0, 0)
                          : QPoint(view.size().width() - box.width(), view.size().height() - box.height());
    painter.fillRect(QRect(at, box), QColor(255, 255, 255, 200));
    painter.setPen(Qt::black);
    painter.drawText(QRect(at, box), Qt::AlignCenter, text);
}
