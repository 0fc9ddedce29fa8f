/*
 * Loads map tiles end to end, over HTTP from a loopback server or from an MBTiles file written
 * here, and checks the image or the failure reason that comes out. A TileStore is given a source
 * and asked twice for a tile: the first call starts the request, the second picks up the answer
 * once the store has signalled that it settled. Answers arrive through the event loop, which runs
 * only while a test waits. A null tile after the wait is explained by the store's lastFailure(),
 * and the tests compare that text word for word.
 */
#include "LoopbackTileServer.h"

#include "map/MbTilesSource.h"
#include "map/NetworkTileSource.h"
#include "map/TileDecoder.h"
#include "map/TileStore.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// The colours expected are plain, one per tile, so a single pixel well away from the edges
// identifies the tile.
QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Asks the store for one tile and waits for its answer: the image or null.
const QImage *fetch(TileStore &store, const TileId &id, int waitMs = 5000)
{
    if (const QImage *image = store.tile(id))
        return image;
    // The spy is attached after the request has started, which relies on the answer coming later
    // through the event loop. A source that answered inside tile() would have signalled already,
    // and the wait would run to its end.
    QSignalSpy settled(&store, &TileStore::settled);
    // A timeout gives null just as a failed tile does, so tests that expect a failure also check
    // lastFailure().
    if (!settled.wait(waitMs))
        return nullptr;
    // The signal is not matched to the tile asked for; this second look decides whether the tile
    // has come.
    return store.tile(id);
}

// An MBTiles file as download tools make it: rows counted from the south.
void writeMbTiles(const QString &path, const QList<std::pair<TileId, QByteArray>> &tiles)
{
    {
        // The connection and query objects live in an inner block because Qt wants them gone
        // before removeDatabase() is called. A QVERIFY that fails in here returns from this helper
        // only, and the calling test runs on.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE metadata (name TEXT, value TEXT)"));
        QVERIFY(q.exec("INSERT INTO metadata VALUES ('attribution', 'Тестовая карта')"));
        QVERIFY(q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)"));
        for (const auto &[id, bytes] : tiles) {
            q.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
            q.addBindValue(id.z);
            q.addBindValue(id.x);
            q.addBindValue(id.tmsRow());
            q.addBindValue(bytes);
            QVERIFY(q.exec());
        }
        db.close();
    }
    // Frees the connection name, so that a later call can register it again.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}
} // namespace

// The class has no fields: servers, cache folders, sources and stores are locals of each test, so
// no tile or failure carries over to the next.
class TestMapTiles : public QObject
{
    Q_OBJECT
private slots:
    void serverTilesComeWithTheProgramsName()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        // Declared before the source that is given its path, so it is destroyed after it and the
        // folder outlasts its user.
        QTemporaryDir cache;
        NetworkTileSource source(server.urlTemplate(), cache.path());
        TileStore store;
        store.setSource(&source);
        const QImage *tile = fetch(store, {12, 2475, 1283});
        QVERIFY(tile);
        QCOMPARE(centreOf(*tile), LoopbackTileServer::colourOf(12, 2475, 1283));
        QCOMPARE(server.requestLines().value(0), QByteArray("GET /12/2475/1283.png HTTP/1.1"));
        QVERIFY(server.userAgents().value(0).startsWith("dtelemetry/"));
        QVERIFY(store.lastFailure().isEmpty());
        // Asked once: the second look is the memory's.
        QVERIFY(store.tile({12, 2475, 1283}));
        QCOMPARE(server.requestLines().size(), 1);
    }

    // A burst of tiles must not hold up the window: the bytes become an image
    // on another thread, and the answer comes back on the requester's.
    void tilesAreDecodedOffTheRequestersThread()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        NetworkTileSource source(server.urlTemplate(), QString());
        QThread *decodedOn = nullptr;
        QThread *answeredOn = nullptr;
        // A direct connection runs the lambda on the thread that emits the signal, which is the
        // thread to be recorded. The default connection would queue the call to the test's own
        // thread and record that one instead.
        connect(source.decoder(), &TileDecoder::decoded, this, [&] { decodedOn = QThread::currentThread(); },
                Qt::DirectConnection);
        connect(&source, &TileSource::tileReady, this, [&] { answeredOn = QThread::currentThread(); });
        TileStore store;
        store.setSource(&source);
        const QImage *tile = fetch(store, {9, 300, 170});
        QVERIFY(tile);
        QCOMPARE(centreOf(*tile), LoopbackTileServer::colourOf(9, 300, 170));
        // The pointer starts as null, so this shows that the decoding signal was seen at all
        // before the threads are compared.
        QVERIFY(decodedOn);
        QVERIFY(decodedOn != QThread::currentThread());
        QCOMPARE(answeredOn, QThread::currentThread());
    }

    void badServersFailWithAReason_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("why");
        QTest::newRow("error") << int(LoopbackTileServer::Mode::Error) << QStringLiteral("сервер ответил ошибкой 503");
        QTest::newRow("garbage") << int(LoopbackTileServer::Mode::Garbage)
                                 << QStringLiteral("сервер прислал не картинку");
        QTest::newRow("stall") << int(LoopbackTileServer::Mode::Stall) << QStringLiteral("сервер не ответил вовремя");
    }
    void badServersFailWithAReason()
    {
        QFETCH(int, mode);
        QFETCH(QString, why);
        LoopbackTileServer server{LoopbackTileServer::Mode(mode)};
        NetworkTileSource source(server.urlTemplate(), QString());
        // Must stay well below the 5000 ms that fetch() waits. In the stall row the source has to
        // give up first, or fetch() would return with the request still pending.
        source.setTimeoutMs(300);
        TileStore store;
        store.setSource(&source);
        QVERIFY(!fetch(store, {3, 1, 2}));
        // Nothing pending means that the null came from a finished request and not from fetch()
        // running out of time.
        QCOMPARE(store.pendingCount(), 0);
        QCOMPARE(store.lastFailure(), why);
        // A failed tile is not asked again at once.
        QVERIFY(!store.tile({3, 1, 2}));
        QCOMPARE(store.pendingCount(), 0);
    }

    // Destroys a source in the middle of a request and checks that the store hears nothing from it
    // afterwards.
    void sourceGoesWhileATileStalls()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Stall);
        TileStore store;
        QSignalSpy changed(&store, &TileStore::changed);
        {
            NetworkTileSource source(server.urlTemplate(), QString());
            store.setSource(&source);
            QVERIFY(!store.tile({5, 1, 1}));
            // Waits until the request has reached the server. Destroying the source earlier would
            // test a request that had not really begun.
            QTRY_COMPARE(server.requestLines().size(), 1);
            // The store outlives this source, so it is told to let go while the source still
            // exists, just before the closing brace destroys it.
            store.setSource(nullptr);
        }
        // Drops the signals caused by the steps above; only those after the source's end count.
        changed.clear();
        // Runs the event loop for a while, so that a late answer or timer would get the chance to
        // show itself.
        QTest::qWait(50);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(store.pendingCount(), 0);
    }

    void serverDown()
    {
        quint16 port;
        {
            // This server exists only to be given a free port. Once the block ends nobody listens
            // there, and the connection is refused at once instead of timing out.
            LoopbackTileServer gone(LoopbackTileServer::Mode::Tiles);
            port = gone.serverPort();
        }
        NetworkTileSource source(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port), QString());
        TileStore store;
        store.setSource(&source);
        QVERIFY(!fetch(store, {3, 1, 2}));
        QCOMPARE(store.lastFailure(), QStringLiteral("сервер недоступен"));
    }

    // Seen at home with a network, there on the field without one, though stale.
    void diskCacheServesWhenTheServerIsGone()
    {
        QTemporaryDir cache;
        QString urlTemplate;
        {
            LoopbackTileServer home(LoopbackTileServer::Mode::Tiles);
            // The template is kept beyond the block because the second source needs the same one.
            // It carries the port of a server that is gone by then, so the second fetch can get
            // its image only from the cache folder.
            urlTemplate = home.urlTemplate();
            NetworkTileSource source(urlTemplate, cache.path());
            TileStore store;
            store.setSource(&source);
            QVERIFY(fetch(store, {15, 19800, 10260}));
        }
        NetworkTileSource field(urlTemplate, cache.path());
        TileStore store;
        store.setSource(&field);
        const QImage *tile = fetch(store, {15, 19800, 10260});
        QVERIFY2(tile, qPrintable(store.lastFailure()));
        QCOMPARE(centreOf(*tile), LoopbackTileServer::colourOf(15, 19800, 10260));
    }

    void osmServersAreKnown()
    {
        QVERIFY(NetworkTileSource::isOsmServer(NetworkTileSource::OsmTemplate));
        QVERIFY(NetworkTileSource::isOsmServer(QStringLiteral("https://a.tile.openstreetmap.org/{z}/{x}/{y}.png")));
        QVERIFY(!NetworkTileSource::isOsmServer(QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png")));
        // Ends in the same letters as the real domain but is another host: a plain comparison of
        // endings, without the dot before the domain, would accept it.
        QVERIFY(!NetworkTileSource::isOsmServer(QStringLiteral("https://notopenstreetmap.org/{z}/{x}/{y}.png")));
        NetworkTileSource osm(NetworkTileSource::OsmTemplate, QString());
        QCOMPARE(osm.attribution(), QStringLiteral("© OpenStreetMap contributors"));
        QCOMPARE(osm.urlFor({7, 80, 41}).toString(), QStringLiteral("https://tile.openstreetmap.org/7/80/41.png"));
    }

    // Rows in the file count from the south; the map's from the north.
    void mbtilesReadsFlippedRowsOnItsThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("field.mbtiles");
        // At zoom 4 there are 16 rows, so map row 5 is stored as 15 - 5 = 10 and map row 10 as 5.
        // The two tiles mirror each other: a reader that forgot to flip rows would find both, with
        // red and blue swapped.
        writeMbTiles(path, {{{4, 9, 5}, LoopbackTileServer::png(Qt::red)},
                            {{4, 9, 10}, LoopbackTileServer::png(Qt::blue)},
                            {{4, 9, 6}, QByteArray("\x89PNG broken")}});
        MbTilesSource source(path);
        TileStore store;
        store.setSource(&source);
        const QImage *north = fetch(store, {4, 9, 5});
        QVERIFY(north);
        QCOMPARE(centreOf(*north), QColor(Qt::red));
        const QImage *south = fetch(store, {4, 9, 10});
        QVERIFY(south);
        QCOMPARE(centreOf(*south), QColor(Qt::blue));
        QCOMPARE(source.attribution(), QStringLiteral("Тестовая карта"));
        // The row exists, but its bytes only begin like a PNG. The failure must therefore differ
        // from the next one, where the file has no row for the tile.
        QVERIFY(!fetch(store, {4, 9, 6}));
        QCOMPARE(store.lastFailure(), QStringLiteral("плитка в файле карты повреждена"));
        QVERIFY(!fetch(store, {4, 2, 2}));
        QCOMPARE(store.lastFailure(), QStringLiteral("в файле карты нет этого района"));
    }

    void mbtilesThatIsNot_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("text") << QByteArray("just some text, not a database\n")
                              << QStringLiteral("map.mbtiles не файл MBTiles");
        // SQLite takes an empty file for a valid empty database, so opening it succeeds and the
        // fault shows only when the tables are looked for.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("map.mbtiles не файл MBTiles");
    }
    void mbtilesThatIsNot()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QFile file(dir.filePath("map.mbtiles"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the bytes to disk before the source reads the file by name.
        file.close();
        MbTilesSource source(file.fileName());
        TileStore store;
        store.setSource(&source);
        QVERIFY(!fetch(store, {1, 0, 0}));
        QCOMPARE(store.lastFailure(), why);
    }

    void mbtilesMissingFile()
    {
        // The folder is missing too, so SQLite, which by default creates a database that is not
        // there, could not create this one. The failure text names the file without its folder.
        MbTilesSource source(QStringLiteral("/nonexistent/dir/none.mbtiles"));
        TileStore store;
        store.setSource(&source);
        QVERIFY(!fetch(store, {1, 0, 0}));
        QCOMPARE(store.lastFailure(), QStringLiteral("файл none.mbtiles не найден"));
    }
};

// Network replies, timers and queued signals need an event loop, but QImage needs no window
// system, so the test also runs without a display.
QTEST_GUILESS_MAIN(TestMapTiles)
#include "tst_MapTiles.moc"
