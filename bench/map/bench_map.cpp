// bench_map: the map's redraw over a day's track at 1920×1080, panning and
// zooming over cached tiles, the event loop's longest stall while an MBTiles
// file loads and while tiles come from a server on loopback, and the page's
// CPU cost following a live flight, offscreen. Prints figures; asserts nothing.
//
// When valgrind is installed it runs itself once more under callgrind and
// prints instructions a frame and a live update besides.
//
//   bench_map [--fixes N] [--frames N] [--live-seconds S] [--picture file.png] [--no-callgrind]

#include "../common/CallgrindDumps.h"
#include "../common/EventLoopFigures.h"
#include "app/map/MapCanvas.h"
#include "app/map/MapPage.h"
#include "flight/FlightState.h"
#include "flight/FlightTrack.h"
#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/MbTilesSource.h"
#include "map/NetworkTileSource.h"
#include "map/TileSource.h"
#include "map/TileStore.h"
#include "map/TrackProjection.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The size of the images, the views and the page alike, so the figures of the different parts
// compare.
constexpr int Width = 1920;
constexpr int Height = 1080;

// Takes the word after `name` as a number. The fallback serves when the name is absent or is the
// last word; a value that is not a number gives 0.
qint64 argument(const QStringList &args, const QString &name, qint64 fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toLongLong() : fallback;
}

// A day of flights over one field: loops and a random walk within about 2 km.
std::vector<FlightTrack::Fix> dayOfFixes(int count)
{
    // A fixed seed, so repeated runs draw the same track and their times can be compared.
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 0.00004);
    std::vector<FlightTrack::Fix> fixes;
    fixes.resize(std::size_t(count));
    double lat = 55.75, lon = 37.60;
    for (int i = 0; i < count; ++i) {
        // A loop closes after 2π / 0.05, about 126 fixes, or some two minutes at one fix a second.
        const double a = i * 0.05;
        // The clamp holds the centre of the loops, not the fix itself: the loop is added
        // afterwards, so latitude can reach 55.762.
        lat = std::clamp(lat + step(random), 55.74, 55.76);
        lon = std::clamp(lon + step(random), 37.58, 37.62);
        FlightTrack::Fix &fix = fixes[std::size_t(i)];
        fix.timeMs = i * 1000LL;
        fix.latitude = lat + 0.002 * std::sin(a);
        fix.longitude = lon + 0.004 * std::cos(a);
        fix.altitude = float(60 + 50 * std::sin(i * 0.001));
        fix.rssi = float(40 + (i % 60));
    }
    return fixes;
}

// Answers from inside request(), with no thread, file or decoding, so a redraw over these tiles
// measures drawing rather than loading. The colour comes from x and y, which makes neighbouring
// tiles differ.
class SolidTiles : public TileSource
{
public:
    void request(const TileId &id) override
    {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(QColor((id.x * 37) % 256, (id.y * 59) % 256, 180));
        emit tileReady(id, image);
    }
};

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper of the
// two middle values: of 30 frames, the 16th. No values give 0.
double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Times each call of `draw` by itself and returns the median, so one slow frame, such as the first
// with cold caches, does not shift the figure. `draw` is given the frame's number.
template<typename Draw>
double timeFrames(int frames, Draw draw)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int f = 0; f < frames; ++f) {
        timer.start();
        draw(f);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return medianMs(ms);
}

// Draws the whole track, fitted to the image, twice over: through MapRenderer, then as a plain
// polyline of all its points, and prints the ratio of the two medians. The picture is saved
// between them, so it shows the renderer's last frame.
void redraw(const TrackProjection &track, int frames, const QString &picture)
{
    MapScene scene;
    scene.track = &track;
    scene.home = GeoPoint(55.75, 37.60);
    const MapView view = MapView::fitting(QSize(Width, Height), track.bounds());
    QImage image(Width, Height, QImage::Format_RGB32);
    MapRenderer renderer;
    const double reduced = timeFrames(frames, [&](int) {
        // Made inside the timed call, so starting and ending the painter counts; the polyline
        // below does the same, which keeps the comparison even.
        QPainter painter(&image);
        renderer.render(painter, view, scene, nullptr);
    });
    if (!picture.isEmpty())
        image.save(picture);
    // The same points unreduced, one polyline: what the reduction saves.
    QPolygonF all;
    // The points are turned into screen positions before the clock starts, so the unreduced figure
    // holds the drawing alone.
    for (const QPointF &p : track.points())
        all << view.toScreen(p);
    const double whole = timeFrames(frames, [&](int) {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 1)); // the hair line a day's track is drawn with
        painter.drawPolyline(all);
    });
    std::printf("redraw, %zu fixes at %dx%d, zoom %d, grid: %.2f ms a frame (median of %d)\n", track.points().size(),
                Width, Height, view.zoom(), reduced, frames);
    // 40 ms against 8 ms prints as 5.0x; a reduced time of zero prints 0.0 instead of dividing by
    // it.
    std::printf("  the same fixes unreduced, one hair-line polyline, no tiles or marks: %.2f ms (%.1fx the reduced redraw)\n", whole,
                reduced > 0 ? whole / reduced : 0.0);
}

// Renders once to fill the store, then times two runs of frames as a whole, panning and then
// zooming, and turns each total into frames a second. The zooming starts from wherever the panning
// left the view.
void panAndZoom(const TrackProjection &track, int frames)
{
    // Declared before the store that is given its address, so it is destroyed after it.
    SolidTiles tiles;
    TileStore store;
    store.setSource(&tiles);
    MapScene scene;
    scene.track = &track;
    MapView view = MapView::fitting(QSize(Width, Height), track.bounds());
    QImage image(Width, Height, QImage::Format_RGB32);
    MapRenderer renderer;
    {
        QPainter painter(&image); // the tiles come into the cache
        renderer.render(painter, view, scene, &store);
    }
    QElapsedTimer timer;
    timer.start();
    for (int f = 0; f < frames; ++f) {
        // Twenty frames go 7 pixels one way and twenty come back, while the vertical step
        // alternates between -3 and 3. The view thus stays within 140 pixels of its start and is
        // back there after 40 frames.
        view.panBy(QPointF(f % 40 < 20 ? 7 : -7, 3 * (f % 2 ? 1 : -1)));
        QPainter painter(&image);
        renderer.render(painter, view, scene, &store);
    }
    // elapsed() counts whole milliseconds, so a very short run could give 0; the floor of 1 keeps
    // the division defined. 120 frames in 240 ms give 500 frames/s.
    const double panFps = frames * 1000.0 / std::max<qint64>(1, timer.elapsed());
    timer.start();
    for (int f = 0; f < frames; ++f) {
        // Even frames zoom in a step and odd ones out again, about the image's centre, so the run
        // alternates between two zooms instead of drifting.
        view.zoomAround(QPointF(Width / 2.0, Height / 2.0), f % 2 ? -1 : 1);
        QPainter painter(&image);
        renderer.render(painter, view, scene, &store);
    }
    const double zoomFps = frames * 1000.0 / std::max<qint64>(1, timer.elapsed());
    std::printf("pan over cached tiles: %.0f frames/s; zoom in and out a step: %.0f frames/s (%d frames each)\n",
                panFps, zoomFps, frames);
}

// The buffer writes straight into `bytes`, which holds the whole PNG once save() returns.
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

// The longest gap between ticks of a 1 ms timer while `store` is asked for a
// square of `side` by `side` tiles, until it settles.
double longestGapMs(TileStore &store, int side)
{
    // Restarted at each tick, so it holds the time since the last one. A blocked event loop delays
    // the tick and shows up as a long gap; with a 1 ms timer, a result near 1 ms means no stall.
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    // The store has to settle after loop.exec() has begun, because a quit() before that has no
    // effect. A source that answers at once, as SolidTiles does, is therefore not one to measure
    // here.
    QEventLoop loop;
    QObject::connect(&store, &TileStore::settled, &loop, &QEventLoop::quit);
    // Started before the requests: no tick can come until exec() runs, so the time spent in the
    // tile() calls below falls into the first gap.
    sinceTick.start();
    ticker.start();
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            store.tile({16, 39000 + x, 20000 + y});
    loop.exec();
    return double(longestNs) / 1e6;
}

// Writes a small MBTiles file of 144 tiles, then measures the event loop while a store loads them
// all. The file's tile numbers must match those longestGapMs asks for: zoom 16, columns from
// 39000, rows from 20000.
void mbtilesStall()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.mbtiles");
    constexpr int Side = 12;
    {
        // The handle and the query live in this scope because Qt wants no copy of the connection
        // in use when removeDatabase() is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)");
        // One transaction around all the inserts, so SQLite does not commit to disk once for each
        // tile.
        db.transaction();
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y) {
                q.prepare("INSERT INTO tiles VALUES (16, ?, ?, ?)");
                q.addBindValue(39000 + x);
                // MBTiles counts rows from the south, tile ids from the north, so the row is
                // flipped: at zoom 16, row 20000 is stored as 65535 - 20000 = 45535.
                q.addBindValue((1 << 16) - 1 - (20000 + y));
                q.addBindValue(png(QColor(x * 20, y * 20, 100)));
                q.exec();
            }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    MbTilesSource source(path);
    TileStore store;
    store.setSource(&source);
    QElapsedTimer total;
    total.start();
    const double gap = longestGapMs(store, Side);
    std::printf("MBTiles: %d tiles in %lld ms on its thread; longest event-loop gap meanwhile %.2f ms (1 ms timer)\n",
                Side * Side, total.elapsed(), gap);
}

// A tile with what a street map has: fields, roads, a river and labels, so
// that it weighs and decodes like a real one rather than one colour.
QByteArray streetTile(int variant)
{
    // The variant is the seed, so the same variant draws the same shapes and different ones
    // differ.
    std::mt19937 random(std::uint32_t(variant + 1));
    // Reaches 20 pixels past the tile on either side, so shapes are cut by its edges as on a real
    // map.
    std::uniform_real_distribution<double> at(-20, 276);
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 14; ++i) {
        painter.setPen(Qt::NoPen);
        // The remainders keep the channels within 0 to 255: the last polygon, i = 13, gets 222,
        // 171, 201.
        painter.setBrush(QColor(170 + i * 4 % 60, 210 - i * 3 % 40, 160 + i * 7 % 50));
        painter.drawPolygon(QPolygonF{QPointF(at(random), at(random)), QPointF(at(random), at(random)),
                                      QPointF(at(random), at(random)), QPointF(at(random), at(random))});
    }
    painter.setPen(QPen(QColor(160, 200, 230), 9));
    // Starts above the tile and ends below it, so the river crosses its whole height.
    painter.drawLine(QPointF(at(random), -5), QPointF(at(random), 261));
    for (int i = 0; i < 10; ++i) {
        painter.setPen(QPen(i % 3 ? QColor(255, 255, 255) : QColor(250, 200, 120), 3 + i % 4));
        painter.drawLine(QPointF(at(random), at(random)), QPointF(at(random), at(random)));
    }
    painter.setPen(QColor(60, 60, 60));
    for (int i = 0; i < 5; ++i)
        painter.drawText(QPointF(at(random), at(random)), QStringLiteral("ул. Полевая %1").arg(i));
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An HTTP tile server on a thread of its own, so that what it costs is not
// counted against the window's thread; its tiles are made before it starts.
class ThreadedTileServer : public QTcpServer
{
public:
    // Moves itself to its thread, starts that thread and has listen() run there. The blocking call
    // returns once listen() has, so the port is known when the constructor ends. It must be made
    // and destroyed from another thread: a blocking call to its own would deadlock.
    explicit ThreadedTileServer(std::vector<QByteArray> tiles) : m_tiles(std::move(tiles))
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { listen(QHostAddress::LocalHost); }, Qt::BlockingQueuedConnection);
    }
    // The sockets belong to the server's thread, so they are deleted there, before its event loop
    // is told to quit. The wait() matters because destroying a QThread that is still running
    // aborts the program.
    ~ThreadedTileServer() override
    {
        QMetaObject::invokeMethod(this, [this] { close(); qDeleteAll(findChildren<QTcpSocket *>()); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // No port was given to listen(), so the system picks a free one and it is read back here. The
    // braces stay in the text for the tile source to fill in.
    QString urlTemplate() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(serverPort()); }

protected:
    // Called on the server's thread. The socket is made a child of the server, which is how the
    // destructor finds it.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // peek() leaves the bytes in place, so a half-received request waits for the next
            // readyRead; the loop answers several requests that came in together.
            while (socket->peek(64 * 1024).contains("\r\n\r\n")) {
                // Reads up to and including the blank line, 4 bytes past the match, so the next
                // request is left at the front. This relies on requests having no body.
                const QByteArray head = socket->read(socket->peek(64 * 1024).indexOf("\r\n\r\n") + 4);
                // The path is not parsed: a hash of the request's head picks one of the tiles,
                // which mixes them over the map.
                const QByteArray &body = m_tiles[std::size_t(qHash(head) % m_tiles.size())];
                // The length tells the client where the picture ends, so the connection can stay
                // open for further requests.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nCache-Control: max-age=86400\r\n\r\n" + body);
            }
        });
    }

private:
    // Filled before the thread starts and not changed after, so the server's thread reads it
    // without a lock.
    std::vector<QByteArray> m_tiles;
    QThread m_thread;
};

void networkStall()
{
    std::vector<QByteArray> tiles;
    qint64 bytes = 0;
    for (int i = 0; i < 8; ++i) {
        tiles.push_back(streetTile(i));
        bytes += tiles.back().size();
    }
    // Gets a copy, since the sizes are still needed for the average below. It is declared before
    // the source and the store, so it outlives both.
    ThreadedTileServer server(tiles);
    NetworkTileSource source(server.urlTemplate(), QString());
    TileStore store;
    store.setSource(&source);
    constexpr int Side = 12;
    QElapsedTimer total;
    total.start();
    const double gap = longestGapMs(store, Side);
    std::printf("network: %d tiles (street-map PNGs, %lld bytes on average) from a loopback server in %lld ms; "
                "longest event-loop gap meanwhile %.2f ms (1 ms timer)\n",
                Side * Side, bytes / qint64(tiles.size()), total.elapsed(), gap);
}

// A live flight as the hub sends it, one fix a second wandering over a field.
struct LiveFlight
{
    // Must stay above `track`, which is built from it: members are made in the order they are
    // declared.
    FlightState state;
    FlightTrack track{state};
    int fixes = 0;

    // Gives the same sample to the state and then to the track built on it, so both see one stream
    // at one time.
    void frame(int id, int value, qint64 ms)
    {
        const HubFrameSample sample{id, qint16(value), ms};
        state.hubFrame(sample);
        track.hubFrame(sample);
    }
    // Sends the six samples of a fix with one shared time: 1000 ms for the first fix, 2000 ms for
    // the second. Two of the values move from fix to fix and wrap below 10000, which fits qint16:
    // after 300 fixes they are 1100 and 5900.
    void next()
    {
        const qint64 ms = 1000 + fixes * 1000LL;
        frame(0x12, 3736, ms);
        frame(0x1A, (fixes * 37) % 10000, ms);
        frame(0x13, 5545, ms);
        frame(0x1B, (fixes * 53) % 10000, ms);
        frame(0x22, 'E', ms);
        frame(0x23, 'N', ms);
        ++fixes;
    }
};

// The map page following a live track, without tiles, its settings in `dir`.
struct FollowingPage
{
    // The order of the members matters: the settings file lies in this folder, and the page is
    // given a pointer to the settings. Destroyed in reverse, the page goes first and the folder
    // last.
    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("bench.ini"))};
    MapPage page;

    // The page is given the track's address, so the track must outlive this object.
    explicit FollowingPage(const FlightTrack &track)
    {
        // With no tile source, the figures hold the track and the page itself, not loading or
        // drawing tiles.
        MapSettings none;
        none.source = MapSettings::Source::None;
        settings.setMap(none);
        page.useSettings(&settings);
        page.resize(Width, Height);
        page.show();
        page.showTrack(&track, false);
        // Until the window is there, a repaint paints nothing.
        QElapsedTimer waited;
        waited.start();
        // Turns the event loop until the window is exposed, but for no more than about 5 s; after
        // that it goes on regardless.
        while (!(page.windowHandle() && page.windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Feeds a flight and refreshes the page from two timers while the process's CPU share is taken.
// The timers are declared last, so they stop before the page and the flight their callbacks use
// are destroyed.
void followLive(int seconds)
{
    LiveFlight flight;
    FollowingPage following(flight.track);
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] { flight.next(); });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] { following.page.refresh(); });
    // One fix for four looks, so about three looks in four find nothing new, and their cost is in
    // the figure too. Both timers start after the wait for the window, which stays out of it.
    feed.start(1000);
    refresh.start(250);
    const double share = EventLoopFigures::cpuShare(seconds);
    std::printf("following a live flight (1 fix/s, 4 looks/s, %dx%d, no tiles) for %d s: %.2f %% of a core\n", Width,
                Height, seconds, 100.0 * share);
}

// What the counted stretches below repeat, so the dumps divide into one each.
constexpr int CountedFrames = 5;
// Used both as the loop count and as the divisor in printCounts, so changing it keeps the figure
// per update.
constexpr int CountedUpdates = 10;
// An hour's flight at one fix a second, so the live updates are counted on a track that already
// has some length.
constexpr int FlownBefore = 3600;

// Run under callgrind: each stretch counted once, after a first pass that
// warms the caches, fonts and the painter up.
void countUnderCallgrind(const TrackProjection &day)
{
    MapScene scene;
    scene.track = &day;
    scene.home = GeoPoint(55.75, 37.60);
    QImage image(Width, Height, QImage::Format_RGB32);
    MapRenderer renderer;
    // Shared by the day and the pan; a null store draws without tiles.
    const auto draw = [&](const MapView &view, TileStore *tiles) {
        QPainter painter(&image);
        renderer.render(painter, view, scene, tiles);
    };
    const MapView dayView = MapView::fitting(QSize(Width, Height), day.bounds());
    draw(dayView, nullptr);
    // The names given to count() here and below are the keys printCounts looks up, so they must be
    // changed in both places.
    CallgrindDumps::count("day", [&] {
        for (int f = 0; f < CountedFrames; ++f)
            draw(dayView, nullptr);
    });

    SolidTiles solid;
    TileStore store;
    store.setSource(&solid);
    MapView panned = dayView;
    // Brings the first view's tiles in before counting begins.
    draw(panned, &store);
    CallgrindDumps::count("pan", [&] {
        for (int f = 0; f < CountedFrames; ++f) {
            // Moves the same way each time, 35 pixels over the five frames, with a small step up
            // and down in turn.
            panned.panBy(QPointF(7, f % 2 ? 3 : -3));
            draw(panned, &store);
        }
    });

    LiveFlight flight;
    // Flown before the page exists, so the page meets the whole hour at once and none of it is
    // counted.
    for (int i = 0; i < FlownBefore; ++i)
        flight.next();
    FollowingPage following(flight.track);
    const auto update = [&] {
        flight.next();
        following.page.refresh();
        // repaint() paints at once, where update() would leave it to the event loop, which does
        // not run inside the counted stretch.
        following.page.canvas().repaint();
    };
    update();
    // An empty missingLine after the warm-up update is taken as a page that has not painted. The
    // message goes to stderr and the counting goes on.
    if (following.page.canvas().lastResult().missingLine.isEmpty())
        std::fprintf(stderr, "bench_map: the page did not paint under callgrind\n");
    CallgrindDumps::count("live", [&] {
        for (int u = 0; u < CountedUpdates; ++u)
            update();
    });
}

// Runs this program again with `args` under callgrind and prints the counts by name. An empty
// result prints the reason in place of figures and is not a failure of the benchmark.
void printCounts(const QStringList &args)
{
    QString why;
    const std::map<QString, qint64> counts = CallgrindDumps::runSelf(args, &why);
    if (counts.empty()) {
        std::printf("instructions (callgrind): %s\n", qUtf8Printable(why));
        return;
    }
    // Turns a stretch's total into millions a repeat: 250,000,000 instructions over 5 frames print
    // as 50.0. A name that was not counted prints 0.0.
    const auto each = [&](const char *name, int times) {
        const auto found = counts.find(QLatin1String(name));
        return found == counts.end() ? 0.0 : double(found->second) / times / 1e6;
    };
    std::printf("instructions (callgrind), millions: a day's track at %dx%d, a frame: %.1f; the same panned over "
                "cached tiles: %.1f; a live update while following (a fix after %d, the page's look and its repaint): "
                "%.1f\n",
                Width, Height, each("day", CountedFrames), each("pan", CountedFrames), FlownBefore,
                each("live", CountedUpdates));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fixes = int(argument(args, QStringLiteral("--fixes"), 86'400));
    const int frames = int(argument(args, QStringLiteral("--frames"), 30));
    const int live = int(argument(args, QStringLiteral("--live-seconds"), 10));
    // Looked up by hand because argument() returns numbers; with no file name after it, the option
    // counts as not given.
    const qsizetype pictureAt = args.indexOf(QStringLiteral("--picture"));
    const QString picture = pictureAt >= 0 && pictureAt + 1 < args.size() ? args[pictureAt + 1] : QString();

    TrackProjection track;
    QElapsedTimer timer;
    timer.start();
    track.updateFrom(dayOfFixes(fixes));
    // Arguments for the second run: the flag that sends it into the counting branch, and the same
    // number of fixes, so both runs draw the same track.
    const QStringList countArgs{QStringLiteral("--under-callgrind"), QStringLiteral("--fixes"), QString::number(fixes)};
    // Returns before the timed parts, whose times under callgrind would mean little, and before
    // printCounts, so the second run does not start a third.
    if (args.contains(QStringLiteral("--under-callgrind"))) {
        countUnderCallgrind(track);
        return 0;
    }
    std::printf("projection of %d fixes: %.2f ms\n", fixes, double(timer.nsecsElapsed()) / 1e6);
    redraw(track, frames, picture);
    // Four times the frames of the redraw, 120 by default, which makes three full swings of the
    // 40-frame pan.
    panAndZoom(track, frames * 4);
    mbtilesStall();
    networkStall();
    // Zero or less skips the live part, which otherwise takes that many seconds.
    if (live > 0)
        followLive(live);
    if (!args.contains(QStringLiteral("--no-callgrind")))
        printCounts(countArgs);
    return 0;
}
