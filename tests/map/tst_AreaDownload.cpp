// "Сохранить район для поля": the count first, OSM's own servers refused,
// a cap, then the tiles of a loopback server into an MBTiles file that the
// map reads back; a failing and a stalling server, and a cancel.

#include "LoopbackTileServer.h"

#include "map/AreaDownload.h"
#include "map/MbTilesReader.h"
#include "map/NetworkTileSource.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tile 9/300/160 as a unit-square rectangle.
QRectF tileArea(int z, int x, int y)
{
    // A zoom level has 2^z tiles a side, 512 at zoom 9, so the tile spans 300/512 to 301/512
    // across.
    const double n = 1 << z;
    return QRectF(x / n, y / n, 1 / n, 1 / n);
}
} // namespace

class TestAreaDownload : public QObject
{
    Q_OBJECT
private slots:
    void countFirst()
    {
        // The area ends exactly on the next tiles' edges. Touching them must not count them, or
        // this would be 4.
        QCOMPARE(AreaDownload::tileCount(tileArea(9, 300, 160), 9, 9), 1);
        // Each further zoom level splits a tile into four.
        QCOMPARE(AreaDownload::tileCount(tileArea(9, 300, 160), 9, 11), 1 + 4 + 16);
        // Half a tile each way across a corner: four tiles.
        const QRectF corner(300.5 / 512, 160.5 / 512, 1.0 / 512, 1.0 / 512);
        QCOMPARE(AreaDownload::tileCount(corner, 9, 9), 4);
    }

    // The loopback addresses here are never contacted, since refusals() asks for the verdict and
    // starts no download.
    void refusals_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<int>("maxZoom");
        QTest::addColumn<QString>("starts");
        QTest::newRow("OSM's own servers") << NetworkTileSource::OsmTemplate << 10
                                           << QStringLiteral("Серверы OpenStreetMap не разрешают");
        // Zooms 9 to 17 are nine levels: 1 + 4 + ... + 65536 = 87381 tiles. Up to zoom 13, in the
        // last row, it is 341, well under the cap.
        QTest::newRow("over the cap") << QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png") << 17
                                      << QStringLiteral("Район велик: 87381 плиток, можно не больше 20000");
        QTest::newRow("allowed") << QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png") << 13 << QString();
    }
    void refusals()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(int, maxZoom);
        QFETCH(QString, starts);
        const AreaDownload download(urlTemplate, tileArea(9, 300, 160), 9, maxZoom);
        const QString refusal = download.refusal();
        // An empty expectation means the download is allowed, so the refusal must be empty too.
        QVERIFY2(starts.isEmpty() ? refusal.isEmpty() : refusal.startsWith(starts), qPrintable(refusal));
    }

    // Downloads one tile at zoom 9 and its four at zoom 10, then reads the file with the map's own
    // reader.
    void tilesGoToAFileTheMapReads()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        QTemporaryDir dir;
        const QString path = dir.filePath("field.mbtiles");
        AreaDownload download(server.urlTemplate(), tileArea(9, 300, 160), 9, 10);
        QSignalSpy progress(&download, &AreaDownload::progress);
        QSignalSpy finished(&download, &AreaDownload::finished);
        download.start(path);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QCOMPARE(progress.last().at(0).toLongLong(), 5);
        QCOMPARE(progress.last().at(1).toLongLong(), 5);
        // One request for each of the 5 tiles, with none asked twice.
        QCOMPARE(server.requestLines().size(), 5);
        QVERIFY(server.userAgents().value(0).startsWith("dtelemetry/"));
        const MbTilesReader reader(path);
        QCOMPARE(reader.error(), QString());
        // 10/601/321 is the lower right of the four tiles under 9/300/160. Its colour would not
        // match if rows or columns were swapped or flipped on the way into the file.
        for (const TileId id : {TileId{9, 300, 160}, TileId{10, 601, 321}}) {
            QImage image;
            QVERIFY(image.loadFromData(reader.tile(id).value_or(QByteArray())));
            QCOMPARE(image.pixelColor(10, 10), LoopbackTileServer::colourOf(id.z, id.x, id.y));
        }
        QCOMPARE(reader.metadata(QStringLiteral("maxzoom")), QStringLiteral("10"));
    }

    void badServersEndWithWhatIsMissing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("errors") << int(LoopbackTileServer::Mode::Error);
        QTest::newRow("garbage") << int(LoopbackTileServer::Mode::Garbage);
        QTest::newRow("stall") << int(LoopbackTileServer::Mode::Stall);
    }
    // All three kinds of failure end alike: the download finishes, says how many tiles are
    // missing, and leaves a file that can be opened.
    void badServersEndWithWhatIsMissing()
    {
        QFETCH(int, mode);
        LoopbackTileServer server{LoopbackTileServer::Mode(mode)};
        QTemporaryDir dir;
        AreaDownload download(server.urlTemplate(), tileArea(9, 300, 160), 9, 10);
        // Short enough for the stalled requests to give up well within the 10 s wait below.
        download.setTimeoutMs(300);
        QSignalSpy finished(&download, &AreaDownload::finished);
        download.start(dir.filePath("field.mbtiles"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Не скачано 5 из 5 плиток"));
        QVERIFY(MbTilesReader(dir.filePath("field.mbtiles")).error().isEmpty());
    }

    // Cancels while the server holds every request open.
    void cancelStops()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Stall);
        QTemporaryDir dir;
        AreaDownload download(server.urlTemplate(), tileArea(9, 300, 160), 9, 12);
        QSignalSpy finished(&download, &AreaDownload::finished);
        download.start(dir.filePath("field.mbtiles"));
        // Zooms 9 to 12 make 85 tiles, but with no answers the requests stop at the limit on
        // simultaneous ones.
        QTRY_COMPARE(server.requestLines().size(), AreaDownload::InFlight);
        download.cancel();
        // wait() counts only a signal that arrives after it is called, so cancel() has to report
        // through the event loop and not from within the call.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Скачивание отменено"));
        // Leaves time for a late request or a second finished signal, which the next two checks
        // would catch.
        QTest::qWait(100);
        QCOMPARE(server.requestLines().size(), AreaDownload::InFlight);
        QCOMPARE(finished.size(), 1);
    }
};

// QImage decodes tiles without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestAreaDownload)
#include "tst_AreaDownload.moc"
