#pragma once

#include "TileId.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

class TileSource;

// The tiles a map has in memory, asked of its source once each. A tile that
// failed is asked again only after a pause, so a server that is down is not
// hammered and the map keeps drawing what it has.
class TileStore : public QObject
{
    Q_OBJECT
public:
    explicit TileStore(QObject *parent = nullptr);

    // Takes no ownership; null draws grid only.
    void setSource(TileSource *source);
    TileSource *source() const { return m_source; }

    // The tile if it is here; otherwise asks for it and gives null.
    const QImage *tile(const TileId &id);
    // The tile if it is here, without asking for it.
    const QImage *cached(const TileId &id) const { return m_tiles.object(id); }
    int pendingCount() const { return int(m_pending.size()); }
    // The reason the last tile could not be had, empty once one comes.
    QString lastFailure() const { return m_lastFailure; }
    // Why this tile could not be had; empty when it did not fail.
    QString failureOf(const TileId &id) const { return m_failed.value(id).why; }

    void setRetryPauseMs(int ms) { m_retryPauseMs = ms; }

signals:
    // A tile came or failed: time to draw again.
    void changed();
    // Nothing asked is still on its way.
    void settled();

private:
    void take(const TileId &id, const QImage &image);
    void fail(const TileId &id, const QString &why);
    void finish(const TileId &id);

    TileSource *m_source = nullptr;
    QCache<TileId, QImage> m_tiles;
    QSet<TileId> m_pending;
    struct Failure
    {
        qint64 atMs = 0;
        QString why;
    };
    QHash<TileId, Failure> m_failed;
    QString m_lastFailure;
    int m_retryPauseMs = 30000;
};
