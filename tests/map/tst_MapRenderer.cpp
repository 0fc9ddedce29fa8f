#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/TileSource.h"
#include "map/TileStore.h"
#include "map/TrackProjection.h"
#include "map/WebMercator.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {
// Tiles of one colour each, answered at once; a set of them missing.
class SolidTiles : public TileSource
{
public:
    static QColor colourOf(const TileId &id) { return QColor(id.x * 40 % 256, id.y * 40 % 256, 200); }
    QSet<TileId> missing;
    QString credit;
    void request(const TileId &id) override
    {
        if (missing.contains(id)) {
            emit tileFailed(id, QStringLiteral("сервер недоступен"));
            return;
        }
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colourOf(id));
        emit tileReady(id, image);
    }
    QString attribution() const override { return credit; }
};

// Tiles of 8×8 blocks, each block's colour its own and its tile's; only
// the zooms listed are answered, the rest stay on their way.
class BlockTiles : public TileSource
{
public:
    QList<int> zooms;
    QString credit;
    QString attribution() const override { return credit; }
    static QColor blockColour(const TileId &id, int bx, int by)
    {
        return QColor((id.x * 97 + bx * 29) % 256, (id.y * 61 + by * 29) % 256, (id.z * 40) % 256);
    }
    void request(const TileId &id) override
    {
        if (!zooms.contains(id.z))
            return;
        QImage image(256, 256, QImage::Format_RGB32);
        QPainter painter(&image);
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx)
                painter.fillRect(bx * 32, by * 32, 32, 32, blockColour(id, bx, by));
        painter.end();
        emit tileReady(id, image);
    }
};

QImage render(const MapView &view, const MapScene &scene, TileStore *store, MapRenderer::Result *result = nullptr)
{
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    const MapRenderer::Result r = MapRenderer().render(painter, view, scene, store);
    if (result)
        *result = r;
    return image;
}
} // namespace

class TestMapRenderer : public QObject
{
    Q_OBJECT
private slots:
    // Tile (x, y) lies at its world pixel minus the view's origin.
    void tilesLieWhereTheMathPutsThem()
    {
        SolidTiles tiles;
        TileStore store;
        store.setSource(&tiles);
        const MapView view(QSize(600, 400), 5, QPointF((10 * 256 + 100) / 8192.0, (12 * 256 + 30) / 8192.0));
        render(view, {}, &store); // first pass asks
        MapRenderer::Result result;
        const QImage image = render(view, {}, &store, &result);
        QCOMPARE(result.tilesMissing, 0);
        QVERIFY(result.missingLine.isEmpty());
        // The centre is 100 px into tile x 10 and 30 px into tile y 12; origin = centre - (300, 200).
        const QPoint inside(300 - 100 + 128, 200 - 30 + 128);
        QCOMPARE(image.pixelColor(inside), SolidTiles::colourOf({5, 10, 12}));
        QCOMPARE(image.pixelColor(inside + QPoint(256, 0)), SolidTiles::colourOf({5, 11, 12}));
        QCOMPARE(image.pixelColor(inside + QPoint(-256, -256)), SolidTiles::colourOf({5, 9, 11}));
        // The boundary between columns 9 and 10 is at x = 200.
        QCOMPARE(image.pixelColor(199, 250), SolidTiles::colourOf({5, 9, 12}));
        QCOMPARE(image.pixelColor(200, 250), SolidTiles::colourOf({5, 10, 12}));
    }

    void missingTilesLeaveGridAndOneLine()
    {
        SolidTiles tiles;
        tiles.missing = {TileId{5, 10, 12}};
        TileStore store;
        store.setSource(&tiles);
        const MapView view(QSize(600, 400), 5, QPointF((10 * 256 + 100) / 8192.0, (12 * 256 + 30) / 8192.0));
        render(view, {}, &store);
        MapRenderer::Result result;
        const QImage image = render(view, {}, &store, &result);
        QCOMPARE(result.tilesMissing, 1);
        QCOMPARE(result.tilesShown, 5);
        QCOMPARE(result.missingLine, QStringLiteral("Нет 1 из 6 плиток: сервер недоступен"));
        QCOMPARE(image.pixelColor(328, 298), QColor(236, 234, 228));
        QCOMPARE(image.pixelColor(328 + 256, 298), SolidTiles::colourOf({5, 11, 12}));

        MapRenderer::Result none;
        render(view, {}, nullptr, &none);
        QCOMPARE(none.missingLine, QStringLiteral("Подложка не выбрана: сетка вместо карты"));
    }

    // While a tile loads, the nearest smaller zoom's tile in the store is
    // drawn in its place: its part over the tile, scaled up.
    void loadingTileShowsAnAncestorScaledUp_data()
    {
        QTest::addColumn<QList<int>>("zooms");
        QTest::addColumn<int>("from");
        QTest::newRow("parent") << QList<int>{9} << 9;
        QTest::newRow("grandparent") << QList<int>{8} << 8;
        QTest::newRow("three up") << QList<int>{7} << 7;
        QTest::newRow("parent before grandparent") << QList<int>{8, 9} << 9;
    }
    void loadingTileShowsAnAncestorScaledUp()
    {
        QFETCH(QList<int>, zooms);
        QFETCH(int, from);
        BlockTiles tiles;
        tiles.zooms = zooms;
        TileStore store;
        store.setSource(&tiles);
        const TileId child{10, 613, 345};
        for (int z : zooms) {
            const TileId ancestor{z, child.x >> (10 - z), child.y >> (10 - z)};
            store.tile(ancestor); // asks; answered at once
            QVERIFY(store.tile(ancestor));
        }
        // The child tile fills the middle of the view, at 128..383.
        const MapView view(QSize(512, 512), 10, QPointF((child.x + 0.5) / 1024, (child.y + 0.5) / 1024));
        MapRenderer::Result result;
        const QImage image = render(view, {}, &store, &result);
        QVERIFY(!store.tile(child));
        QVERIFY2(result.missingLine.endsWith(QStringLiteral(": загружаются")), qPrintable(result.missingLine));
        QCOMPARE(result.tilesShown, 0);
        QVERIFY(result.tilesStandIn >= 1); // the child; its neighbours as their ancestors are here or not
        const int up = 10 - from;
        const TileId parent{from, child.x >> up, child.y >> up};
        const int scale = 1 << up;
        const QPoint offset((child.x - (parent.x << up)) * 256 / scale, (child.y - (parent.y << up)) * 256 / scale);
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                const QPoint inChild(32 + 64 * i, 32 + 64 * j);
                const QPoint inParent = offset + inChild / scale;
                QCOMPARE(image.pixelColor(inChild + QPoint(128, 128)),
                         BlockTiles::blockColour(parent, inParent.x() / 32, inParent.y() / 32));
            }
        }
        // Scaled up, the tiles are the source's still and carry its credit.
        tiles.credit = QStringLiteral("© Блоки");
        const QImage credited = render(view, {}, &store);
        QVERIFY(credited.pixelColor(510, 510) != image.pixelColor(510, 510));
    }

    void creditShowsOnlyWithTiles()
    {
        SolidTiles tiles;
        tiles.credit = QStringLiteral("© OpenStreetMap contributors");
        TileStore store;
        store.setSource(&tiles);
        const MapView view(QSize(400, 300), 3, QPointF(0.5, 0.5));
        render(view, {}, &store);
        const QImage with = render(view, {}, &store);
        tiles.credit.clear();
        const QImage without = render(view, {}, &store);
        // The credit's box is in the bottom-right corner and changes those pixels only.
        QVERIFY(with.pixelColor(398, 298) != without.pixelColor(398, 298));
        QCOMPARE(with.pixelColor(200, 150), without.pixelColor(200, 150));
    }

    // A straight track crosses the pixels the projection gives it, coloured low to high.
    void trackFallsOnItsPixels()
    {
        TrackProjection track;
        const double lat0 = 55.75, lon0 = 37.60;
        std::vector<FlightTrack::Fix> fixes;
        for (int i = 0; i <= 100; ++i) {
            FlightTrack::Fix fix;
            fix.timeMs = i * 1000;
            fix.latitude = lat0;
            fix.longitude = lon0 + i * 0.0002;
            fix.altitude = float(i);
            fixes.push_back(fix);
        }
        const MapView view(QSize(500, 300), 15, WebMercator::unitPoint(lat0, lon0 + 0.01));
        track.updateFrom(fixes);
        MapScene scene;
        scene.track = &track;
        scene.rings = false;
        const QImage image = render(view, scene, nullptr);
        const QPointF start = view.toScreen(GeoPoint(lat0, lon0));
        const QPointF end = view.toScreen(GeoPoint(lat0, lon0 + 0.02));
        QVERIFY(end.x() - start.x() > 300);
        const int y = qRound(start.y());
        const QPoint low(qRound(start.x()) + 10, y), high(qRound(end.x()) - 10, y);
        QCOMPARE(image.pixel(low), TrackPainter::shadeColour(0).rgb());
        QCOMPARE(image.pixel(high), TrackPainter::shadeColour(TrackPainter::Shades - 1).rgb());
        // Off the line: grid background.
        QCOMPARE(image.pixelColor(low + QPoint(0, 6)), QColor(236, 234, 228));
    }

    // A lost fix breaks the line: no straight jump across the gap.
    void lostFixBreaksTheLine_data()
    {
        QTest::addColumn<bool>("afterLoss");
        QTest::newRow("joined") << false;
        QTest::newRow("after a loss") << true;
    }
    void lostFixBreaksTheLine()
    {
        QFETCH(bool, afterLoss);
        std::vector<FlightTrack::Fix> fixes(4);
        const double lons[] = {37.600, 37.601, 37.609, 37.610};
        for (int i = 0; i < 4; ++i) {
            fixes[i].timeMs = i * 1000;
            fixes[i].latitude = 55.75;
            fixes[i].longitude = lons[i];
        }
        fixes[2].afterLoss = afterLoss;
        TrackProjection track;
        track.updateFrom(fixes);
        MapScene scene;
        scene.track = &track;
        scene.rings = false;
        const MapView view(QSize(500, 300), 15, WebMercator::unitPoint(55.75, 37.605));
        const QImage image = render(view, scene, nullptr);
        const QPoint middle = view.toScreen(GeoPoint(55.75, 37.605)).toPoint();
        QCOMPARE(image.pixelColor(middle) == QColor(236, 234, 228), afterLoss);
    }
};

QTEST_MAIN(TestMapRenderer)
#include "tst_MapRenderer.moc"
