/*
 * Draws the GPS track of a recording into a PNG file. run loads the recording, projects its track,
 * settles the view and the tile source, and leaves the picture to draw, which renders twice with a
 * limited wait for tiles in between. A recording without positions ends with 1, while missing
 * tiles only add a message and the picture is still saved.
 */
#include "MapCommand.h"

#include "CliOptions.h"
#include "InputFile.h"
#include "map/FlightScene.h"
#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/MbTilesSource.h"
#include "map/NetworkTileSource.h"
#include "map/TileStore.h"
#include "map/TrackProjection.h"
#include "session/RecordingSeries.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// However slow the server, the picture is made by then, with what came.
constexpr int TilesWaitMs = 20000;

// An empty text means no tiles at all, a text with {z} in it is a server's address template, and
// anything else is taken as the path of an MBTiles file.
std::unique_ptr<TileSource> tileSource(const QString &tiles)
{
    if (tiles.isEmpty())
        return nullptr;
    if (tiles.contains(QLatin1String("{z}")))
        return std::make_unique<NetworkTileSource>(tiles, QString());
    return std::make_unique<MbTilesSource>(tiles);
}

// Draws once to learn the tiles, waits for them, then draws what came.
QImage draw(const MapView &view, const MapScene &scene, TileStore &store, QString *missing)
{
    QImage image(view.size(), QImage::Format_RGB32);
    MapRenderer renderer;
    {
        // The inner scope ends this painter before the second one begins, as an image takes one
        // active painter at a time.
        QPainter painter(&image);
        renderer.render(painter, view, scene, &store);
    }
    // Skipped when nothing is pending, since the loop would otherwise sit until the timeout
    // waiting for a signal.
    if (store.pendingCount() > 0) {
        QEventLoop loop;
        QObject::connect(&store, &TileStore::settled, &loop, &QEventLoop::quit);
        QTimer::singleShot(TilesWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The missing tiles are told from this second pass; the first would count those still on their
    // way.
    QPainter painter(&image);
    *missing = renderer.render(painter, view, scene, &store).missingLine;
    return image;
}

} // namespace

namespace MapCommand {

int run(const CliOptions &options)
{
    QString error;
    std::unique_ptr<CaptureReader> reader = InputFile::open(options.target(), &error);
    if (!reader) {
        std::fprintf(stderr, "dtelemetry-cli: %s\n", qUtf8Printable(error));
        return 1;
    }
    InputFile::printWarnings(*reader);
    const std::unique_ptr<RecordingSeries> recording = RecordingSeries::load(*reader);
    TrackProjection track;
    track.update(recording->track());
    if (track.empty()) {
        std::fprintf(stderr, "dtelemetry-cli: в записи %s нет позиций GPS\n", qUtf8Printable(options.target()));
        return 1;
    }
    const MapView fitted = MapView::fitting(options.mapSize(), track.bounds());
    // A zoom given by the user replaces the fitted one but keeps the track's centre.
    const MapView view = options.mapZoom() > 0 ? MapView(options.mapSize(), options.mapZoom(), track.bounds().center())
                                               : fitted;
    const std::unique_ptr<TileSource> source = tileSource(options.mapTiles());
    TileStore store;
    // The store gets a plain pointer: source is declared before it and so outlives it.
    store.setSource(source.get());
    QString missing;
    const QImage image = draw(view, FlightScene::of(track), store, &missing);
    if (!missing.isEmpty())
        std::fprintf(stderr, "dtelemetry-cli: %s\n", qUtf8Printable(missing));
    if (!image.save(options.outputFile(), "PNG")) {
        std::fprintf(stderr, "dtelemetry-cli: не удалось записать %s\n", qUtf8Printable(options.outputFile()));
        return 1;
    }
    return 0;
}

} // namespace MapCommand
