#pragma once

#include "TileId.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

// Turns a tile's bytes into an image ready to draw. Lives on a worker
// thread, so a burst of tiles never holds up the window.
class TileDecoder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Null when the bytes are not a picture. In the format the window's
    // painter draws without converting on every frame.
    static QImage decode(const QByteArray &bytes);

    void take(const TileId &id, const QByteArray &bytes);

signals:
    void decoded(const TileId &id, const QImage &image);
    void undecodable(const TileId &id);
};
