#pragma once

#include "MapScene.h"
#include "TileId.h"
#include "TrackPainter.h"

#include <QPointF>
#include <QRect>
#include <QString>

class MapView;
class QPainter;
class TileStore;

// Draws a whole map into a painter: tiles where the store has them, a tile
// of a smaller zoom scaled up while one loads, a grid where there is neither, the rings around home, the track, home, the pilot, the model,
// a scale bar, a north arrow, the tiles' credit and one line on what is missing.
class MapRenderer
{
public:
    struct Result
    {
        int tilesShown = 0;
        int tilesMissing = 0;
        // Of the missing, drawn from a smaller zoom's tile scaled up.
        int tilesStandIn = 0;
        QString missingLine;
        QString failure; // why the first missing tile is missing
    };

    // `tiles` may be null: a grid only.
    Result render(QPainter &painter, const MapView &view, const MapScene &scene, TileStore *tiles) const;

    static QString missingText(const Result &result, bool haveSource);

private:
    Result paintTiles(QPainter &painter, const MapView &view, TileStore *tiles) const;
    bool paintStandIn(QPainter &painter, const QRect &target, const TileId &id, const TileStore &tiles) const;
    void paintRings(QPainter &painter, const MapView &view, const GeoPoint &home) const;
    void paintHome(QPainter &painter, QPointF at) const;
    void paintPilot(QPainter &painter, QPointF at) const;
    void paintModel(QPainter &painter, QPointF at, double course) const;
    void paintScaleBar(QPainter &painter, const MapView &view) const;
    void paintNorthArrow(QPainter &painter, const MapView &view) const;
    void paintCornerText(QPainter &painter, const MapView &view, const QString &text, Qt::Corner corner) const;

    TrackPainter m_track;
};
