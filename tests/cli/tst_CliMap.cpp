// dtelemetry-cli map, checked pixel by pixel: each tile of an MBTiles fixture
// (one solid colour a tile) lies where the tile math puts it, the track's
// fixes fall on their projected pixels, and without tiles the grid lies there.

#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "map/WebMercator.h"
#include "session/RecordingSeries.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The picture tests pass these three numbers to the program as the literals "16" and "640x480", so
// a change here must be made in those arguments too.
constexpr int Zoom = 16;
constexpr int Width = 640;
constexpr int Height = 480;

// The code starts at -1, which no test expects, so a run that never finished cannot pass for one
// that ended with 0 or 2.
struct Run
{
    int exitCode = -1;
    QString err;
};

// Starts the program, waits for its end and keeps its exit code and error text. Standard output is
// not read, since the map goes to the file named by -o.
Run cli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DTELEMETRY_CLI), arguments);
    Run run;
    // False after 60 seconds or when the program could not start. The untouched Run goes back, and
    // the QProcess destructor ends a child that is still running.
    if (!process.waitForFinished(60000))
        return run;
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// One tile of a single colour. PNG is lossless, so the colour read back from the drawn map can be
// compared for equality.
QByteArray png(const QColor &colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Blues only: far from the track's red to green and the markers.
QColor tileColour(int x, int y)
{
    // Red and green each step by 25 from 20 to 195 and repeat every 8 tiles, so a tile never
    // shares its colour with any of its eight neighbours. Column 37500 gives 37500 % 8 = 4 and a
    // red of 120.
    return QColor(20 + (x % 8) * 25, 20 + (y % 8) * 25, 250);
}

} // namespace

class TestCliMap : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The order matters: the fixes give the extent, the extent gives
    // m_origin, and writeFixture() needs m_origin to know which tiles the picture touches.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_capture = m_dir.filePath("flight.dtlog");
        QCOMPARE(SimulatedFlight::run(7, 180'000).writeCapture(m_capture, 1'700'000'000'000), QString());
        CaptureReader reader(m_capture);
        QVERIFY(reader.isValid());
        const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(reader);
        QVERIFY(recording);
        // The extent starts inside out, at opposite ends of the 0 to 1 range, so the first fix
        // sets all four sides.
        double left = 1, right = 0, top = 1, bottom = 0;
        for (const FlightTrack::Fix &fix : recording->track().fixes()) {
            const QPointF unit = WebMercator::unitPoint(fix.latitude, fix.longitude);
            m_fixes << unit;
            left = std::min(left, unit.x());
            right = std::max(right, unit.x());
            top = std::min(top, unit.y());
            bottom = std::max(bottom, unit.y());
        }
        // With few or no fixes the later loop over m_fixes would pass while checking next to
        // nothing.
        QVERIFY(m_fixes.size() > 50);
        // The picture is centred on the middle of the track's extent.
        const QPointF centre((left + right) / 2, (top + bottom) / 2);
        // World pixel of the picture's top left corner: the centre in world pixels less 320 and
        // 240. It stays unrounded here; tileColumn() and tileRow() round it.
        m_origin = centre * WebMercator::worldSize(Zoom) - QPointF(Width / 2.0, Height / 2.0);
        writeFixture();
    }

    // Checks the picture twice: first every pixel against the tile the math puts there, then the
    // pixel of each fix against the bare tile colour.
    void tilesLieWhereTheTileMathPutsThem()
    {
        const QString out = m_dir.filePath("tiles.png");
        const Run run = cli({"map", m_capture, "-o", out, "--size", "640x480", "--zoom", "16", "--tiles", m_mbtiles});
        QCOMPARE(run.exitCode, 0);
        // Exit code 0 alone does not prove that the tiles were used, since a map with bad tiles
        // ends with 0 too, so the error text is searched as well.
        QVERIFY2(!run.err.contains(QLatin1String("dtelemetry-cli:")), qPrintable(run.err));
        QImage image(out);
        // Also catches a picture that could not be read, whose size is 0 by 0.
        QCOMPARE(image.size(), QSize(Width, Height));
        image = image.convertToFormat(QImage::Format_RGB32);
        int checked = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const int tx = tileColumn(x), ty = tileRow(y);
                const QColor here = image.pixelColor(x, y);
                // Any pixel of a tile's colour is inside that tile: one misplaced by
                // a pixel shows its neighbour's colour at the edges.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && here == tileColour(tx + dx, ty + dy))
                            QFAIL(qPrintable(QStringLiteral("(%1, %2) has tile %3/%4's colour").arg(x).arg(y).arg(tx + dx).arg(ty + dy)));
                // Adds 1 when the pixel shows its own tile. A pixel of some other colour is
                // something drawn on top; it is not an error here but lowers the count tested
                // below.
                checked += here == tileColour(tx, ty);
            }
        }
        // Most of the picture is tiles; the rest is the track, markers, rings and captions.
        QVERIFY2(checked > Width * Height * 8 / 10, qPrintable(QString::number(checked)));
        // Every fix's pixel is drawn over by the track.
        for (const QPointF &unit : m_fixes) {
            // The way from unit coordinates to picture pixels: scale to world pixels, then take
            // off the top left corner.
            const QPointF at = unit * WebMercator::worldSize(Zoom) - m_origin;
            const QPoint p(int(std::lround(at.x())), int(std::lround(at.y())));
            // At a set zoom the track may leave the picture. Only x from 2 to 637 and y from 2 to
            // 477 are looked at, so pixelColor() is never asked for a point outside.
            if (!QRect(2, 2, Width - 4, Height - 4).contains(p))
                continue;
            const int tx = tileColumn(p.x()), ty = tileRow(p.y());
            // Proves that something covers the tile at this pixel, whatever its colour.
            QVERIFY2(image.pixelColor(p) != tileColour(tx, ty), qPrintable(QStringLiteral("fix at (%1, %2)").arg(p.x()).arg(p.y())));
        }
    }

    // Same geometry as the tile test but without --tiles: the run still succeeds, says that a grid
    // stands in for the map, and draws its lines on the tile edges.
    void noTilesDrawTheGrid()
    {
        const QString out = m_dir.filePath("grid.png");
        const Run run = cli({"map", m_capture, "-o", out, "--size", "640x480", "--zoom", "16"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("Подложка не выбрана: сетка вместо карты")), qPrintable(run.err));
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        // The first tile edge right of and below the origin is a grid line.
        const int edgeX = (tileColumn(0) + 1) * 256 + int(std::lround(-m_origin.x()));
        // Always from 1 to 256, so inside the picture. With an origin of 1000.4 the top pixel row
        // is in tile row 3, and the next edge is at 4 * 256 - 1000 = 24.
        const int edgeY = (tileRow(0) + 1) * 256 + int(std::lround(-m_origin.y()));
        int lines = 0, background = 0;
        // Counts down one column on the line and one 5 pixels to its right. The second must show
        // background, so a wide band in the line's colour would not pass.
        for (int y = 40; y < Height - 40; ++y) {
            lines += image.pixelColor(edgeX, y) == QColor(200, 198, 190);
            background += image.pixelColor(edgeX + 5, y) == QColor(236, 234, 228);
        }
        // 400 rows are sampled and more than 240 must match, which leaves room for whatever is
        // drawn across the line.
        QVERIFY2(lines > (Height - 80) * 6 / 10, qPrintable(QString::number(lines)));
        QVERIFY(background > (Height - 80) * 6 / 10);
        QCOMPARE(image.pixelColor(Width / 3, edgeY), QColor(200, 198, 190));
    }

    // NOTES is a placeholder: the test itself makes that file and puts its path in.
    void badTilesStillMakeThePicture_data()
    {
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("said");
        QTest::newRow("server down") << QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")
                                     << QStringLiteral("плиток: сервер недоступен");
        QTest::newRow("not MBTiles") << QStringLiteral("NOTES") << QStringLiteral("notes.mbtiles не файл MBTiles");
    }
    // Tiles that cannot be had are reported but do not fail the command: the exit code stays 0 and
    // a picture of the asked size is written.
    void badTilesStillMakeThePicture()
    {
        QFETCH(QString, tiles);
        QFETCH(QString, said);
        if (tiles == QLatin1String("NOTES")) {
            tiles = m_dir.filePath("notes.mbtiles");
            // The file object ends with this block, which closes it and flushes the text before
            // the program opens it.
            QFile notes(tiles);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("not a database at all\n");
        }
        const QString out = m_dir.filePath("bad.png");
        const Run run = cli({"map", m_capture, "-o", out, "--size", "320x240", "--tiles", tiles});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(QImage(out).size(), QSize(320, 240));
    }

    // Nothing here creates x.dtlog, so these mistakes have to be found in the arguments before the
    // recording is opened.
    void commandLineMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no picture") << QStringList{"map", "x.dtlog"} << QStringLiteral("не указан файл картинки (-o)");
        QTest::newRow("size") << QStringList{"map", "x.dtlog", "-o", "a.png", "--size", "640"}
                              << QStringLiteral("размер --size");
        QTest::newRow("zoom") << QStringList{"map", "x.dtlog", "-o", "a.png", "--zoom", "25"}
                              << QStringLiteral("масштаб --zoom от 1 до 19: 25");
        QTest::newRow("option of another command") << QStringList{"map", "x.dtlog", "-o", "a.png", "--format", "csv"}
                                                   << QStringLiteral("неизвестный параметр для этой команды: --format");
    }
    // Code 2 stands for a wrong command line, unlike the 0 of a map drawn without its tiles.
    void commandLineMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }

private:
    // Tiles lie at whole pixels: tile x starts at x·256 − origin, rounded.
    int tileColumn(int x) const { return int(std::floor((x - std::lround(-m_origin.x())) / 256.0)); }
    // Dividing by 256.0 and taking the floor keeps the result right for negative values too, where
    // integer division would round towards zero. With an origin of 1000.4, row 23 gives 1023 /
    // 256, tile 3, and row 24 gives 1024 / 256, tile 4.
    int tileRow(int y) const { return int(std::floor((y - std::lround(-m_origin.y())) / 256.0)); }

    // Writes every tile the picture touches, so no pixel is without a tile colour beneath it.
    void writeFixture()
    {
        m_mbtiles = m_dir.filePath("field.mbtiles");
        {
            // The connection and its query live in an inner block because both must be gone before
            // removeDatabase(), which otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(m_mbtiles);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)"));
            // Both ends are included. An origin of 1000.4 gives first column 3 and last column 6,
            // from 1640.4 / 256.
            const int firstX = int(std::floor(m_origin.x() / 256)), lastX = int(std::floor((m_origin.x() + Width) / 256));
            const int firstY = int(std::floor(m_origin.y() / 256)), lastY = int(std::floor((m_origin.y() + Height) / 256));
            for (int x = firstX; x <= lastX; ++x) {
                for (int y = firstY; y <= lastY; ++y) {
                    q.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
                    q.addBindValue(Zoom);
                    q.addBindValue(x);
                    // At zoom 16 there are 65536 rows, so row 20000 from the north is stored as
                    // 45535.
                    q.addBindValue((1 << Zoom) - 1 - y); // TMS rows count from the south
                    q.addBindValue(png(tileColour(x, y)));
                    QVERIFY(q.exec());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    QTemporaryDir m_dir;
    QString m_capture;
    QString m_mbtiles;
    // Unit coordinates, independent of zoom; each use multiplies them by the world size.
    QList<QPointF> m_fixes;
    QPointF m_origin;
};

QTEST_GUILESS_MAIN(TestCliMap)
#include "tst_CliMap.moc"
