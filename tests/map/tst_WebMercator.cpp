/*
 * Checks the arithmetic between latitude and longitude, the unit square of the Web Mercator
 * projection, tile numbers and screen pixels. In the unit square x runs from west to east and y
 * from north to south, both from 0 to 1; a tile number is that position times 2^zoom, rounded
 * down. The MapView tests take their centres from the projection, so when both kinds fail, the
 * projection is the place to look first.
 */
#include "map/MapView.h"
#include "map/WebMercator.h"

#include <QTest>

// Tile numbers from the OpenStreetMap wiki's "Slippy map tilenames"
// (https://wiki.openstreetmap.org/wiki/Slippy_map_tilenames): zoom 0 is one
// tile of 360° × 170.1022°, zoom 1 is 2 × 2 tiles of 180° × 85.0511°, zoom n
// has 2^n a side, x from 180° W, y from the north.
class TestWebMercator : public QObject
{
    Q_OBJECT
private slots:
    void tileNumbers_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("z0 whole world") << 40.0 << 100.0 << 0 << 0 << 0;
        QTest::newRow("z1 north-west") << 10.0 << -10.0 << 1 << 0 << 0;
        QTest::newRow("z1 north-east") << 10.0 << 10.0 << 1 << 1 << 0;
        QTest::newRow("z1 south-west") << -10.0 << -10.0 << 1 << 0 << 1;
        QTest::newRow("z1 south-east") << -10.0 << 10.0 << 1 << 1 << 1;
        // (91 + 180) / 90 = 3.01 gives column 3, and 0.1° is just north of the equator, which is
        // the lower edge of row 1.
        QTest::newRow("z2 90° columns") << 0.1 << 91.0 << 2 << 3 << 1;
        // Greenwich: the column east of 0° and, at 51.48° N, row 2^n·(1 - asinh(tan φ)/π)/2.
        QTest::newRow("z10 Greenwich") << 51.4779 << 0.0015 << 10 << 512 << 340;
        // Six zooms deeper than the row above, so the numbers are 64 times as large: 512 · 64 =
        // 32768, and 21801 / 64 = 340.6 falls in row 340.
        QTest::newRow("z16 Greenwich") << 51.4779 << 0.0015 << 16 << 32768 << 21801;
        // 89° lies beyond the 85.0511° where the square ends, so the row is held at 0, the
        // northernmost. Longitude 0 is the middle column, 2^18 / 2 = 131072.
        QTest::newRow("z18 far north clamps to the last row") << 89.0 << 0.0 << 18 << 131072 << 0;
        // Zoom 5 has rows 0 to 31; the clamped southern edge must give 31 and not 32, which would
        // be a tile outside the map.
        QTest::newRow("far south") << -89.0 << 179.999 << 5 << 31 << 31;
    }
    void tileNumbers()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, y);
        const TileId tile = WebMercator::tileAt(latitude, longitude, zoom);
        QCOMPARE(tile.z, zoom);
        QCOMPARE(tile.x, x);
        QCOMPARE(tile.y, y);
    }

    // The tile edges of the wiki's table: the square ends at 85.0511° and z1's row edge is the equator.
    void tileEdges()
    {
        QCOMPARE(qRound(WebMercator::latitudeAt(0) * 1e4), 850511);
        QCOMPARE(qRound(WebMercator::latitudeAt(1) * 1e4), -850511);
        // QCOMPARE allows doubles a relative error, which is nothing at zero: the equator has to
        // come out as exactly 0.
        QCOMPARE(WebMercator::latitudeAt(0.5), 0.0);
        QCOMPARE(WebMercator::longitudeAt(0.25), -90.0);
        // At zoom 1 the world is 2 · 256 = 512 pixels wide, so its middle is at 256.
        QCOMPARE(WebMercator::worldPixel(0, 0, 1), QPointF(256, 256));
        QCOMPARE(WebMercator::worldPixel(WebMercator::MaxLatitude, -180, 3).toPoint(), QPoint(0, 0));
    }

    void roundTrip()
    {
        for (double lat : {-70.0, -12.5, 0.0, 49.3123, 85.0})
            for (double lon : {-179.5, -0.0045, 0.0, 37.6, 179.9}) {
                const QPointF unit = WebMercator::unitPoint(lat, lon);
                // 1e-9° is about a tenth of a millimetre on the ground.
                QVERIFY(qAbs(WebMercator::latitudeAt(unit.y()) - lat) < 1e-9);
                QVERIFY(qAbs(WebMercator::longitudeAt(unit.x()) - lon) < 1e-9);
            }
    }

    // Scale halves each zoom step and shrinks with the latitude's cosine.
    void metresPerPixel()
    {
        const double equator = WebMercator::metresPerPixel(0, 0);
        // The scale goes by the Earth's mean radius, not by the 6378137 m that Web Mercator itself
        // is defined with: about 156368 m per pixel for the equator on 256 pixels.
        QVERIFY(qAbs(equator - 2 * M_PI * 6371008.8 / 256) < 1e-6);
        QVERIFY(qAbs(WebMercator::metresPerPixel(0, 10) * 1024 - equator) < 1e-6);
        QVERIFY(qAbs(WebMercator::metresPerPixel(60, 0) - equator / 2) < 1e-6);
    }

    void viewKeepsThePointUnderTheWheel()
    {
        MapView view(QSize(800, 600), 14, WebMercator::unitPoint(55.75, 37.6));
        const QPointF cursor(123, 456);
        const GeoPoint before = view.geoAt(cursor);
        view.zoomAround(cursor, 2);
        QCOMPARE(view.zoom(), 16);
        const QPointF after = view.toScreen(before);
        QVERIFY(qAbs(after.x() - cursor.x()) < 1e-6 && qAbs(after.y() - cursor.y()) < 1e-6);
        // Ten steps up from 16 would pass the limit, so the zoom has to stop there.
        view.zoomAround(cursor, 10);
        QCOMPARE(view.zoom(), MapView::MaxZoom);
    }

    // The map follows the hand: a drag by (30, -20) takes the point at (200, 200) to (230, 180).
    void viewPansWithTheDrag()
    {
        MapView view(QSize(400, 400), 12, WebMercator::unitPoint(10, 10));
        const GeoPoint atCentre = view.geoAt(QPointF(200, 200));
        view.panBy(QPointF(30, -20));
        const QPointF moved = view.toScreen(atCentre);
        QVERIFY(qAbs(moved.x() - 230) < 1e-6 && qAbs(moved.y() - 180) < 1e-6);
    }

    // The chosen zoom must be the largest that fits. One step more doubles the track's size on
    // screen, which has to exceed 80 % of the view in at least one direction: 512 of 640 pixels
    // across or 384 of 480 down.
    void fittingHoldsTheTrack()
    {
        // The northern latitude comes first because y grows southwards; the other way round the
        // rectangle would have a negative height.
        const QRectF bounds(WebMercator::unitPoint(55.76, 37.60), WebMercator::unitPoint(55.74, 37.63));
        const MapView view = MapView::fitting(QSize(640, 480), bounds);
        const QRectF onScreen(view.toScreen(bounds.topLeft()), view.toScreen(bounds.bottomRight()));
        QVERIFY(QRectF(0, 0, 640, 480).contains(onScreen));
        // One zoom more would not fit.
        QVERIFY(onScreen.width() * 2 > 640 * 0.8 || onScreen.height() * 2 > 480 * 0.8);
    }
};

// Nothing here needs an event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestWebMercator)
#include "tst_WebMercator.moc"
