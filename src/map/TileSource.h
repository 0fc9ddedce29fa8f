#pragma once

#include "TileId.h"

#include <QImage>
#include <QObject>
#include <QString>

// Where tiles come from. request() never waits: the answer comes later as
// tileReady or tileFailed, once for each request, on the requester's thread.
class TileSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void request(const TileId &id) = 0;
    // The credit the map shows under these tiles; empty when none is due.
    virtual QString attribution() const { return {}; }
    virtual int maxZoom() const { return 19; }

signals:
    void tileReady(const TileId &id, const QImage &image);
    void tileFailed(const TileId &id, const QString &why);
};
