/*
 * Keeps decoded tiles in a bounded cache and asks the source for those it lacks. tile() marks an
 * id pending before requesting it, and take() or fail() ends that wait through finish(), which
 * announces the change. A failure is kept with its time, which tile() checks before asking again.
 */
#include "TileStore.h"

#include "TileSource.h"

namespace {
// About 64 MB of decoded 256-pixel tiles: several screens at every zoom.
constexpr int CachedTiles = 256;
} // namespace

TileStore::TileStore(QObject *parent) : QObject(parent), m_tiles(CachedTiles) {}

void TileStore::setSource(TileSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_tiles.clear();
    m_pending.clear();
    m_failed.clear();
    m_lastFailure.clear();
    if (m_source) {
        connect(m_source, &TileSource::tileReady, this, &TileStore::take);
        connect(m_source, &TileSource::tileFailed, this, &TileStore::fail);
    }
    emit changed();
}

const QImage *TileStore::tile(const TileId &id)
{
    if (const QImage *image = m_tiles.object(id))
        return image;
    if (!m_source || !id.valid() || id.z > m_source->maxZoom() || m_pending.contains(id))
        return nullptr;
    const auto failed = m_failed.constFind(id);
    if (failed != m_failed.cend() && QDateTime::currentMSecsSinceEpoch() - failed->atMs < m_retryPauseMs)
        return nullptr;
    m_pending.insert(id);
    m_source->request(id);
    return nullptr;
}

void TileStore::take(const TileId &id, const QImage &image)
{
    // Only an answer still awaited counts; setSource() empties the pending set.
    if (!m_pending.contains(id))
        return;
    // The cache owns this copy and may delete older tiles to make room, so pointers from tile()
    // don't outlast an insert.
    m_tiles.insert(id, new QImage(image));
    m_failed.remove(id);
    m_lastFailure.clear();
    finish(id);
}

void TileStore::fail(const TileId &id, const QString &why)
{
    if (!m_pending.contains(id))
        return;
    m_failed.insert(id, {QDateTime::currentMSecsSinceEpoch(), why});
    m_lastFailure = why;
    finish(id);
}

void TileStore::finish(const TileId &id)
{
    m_pending.remove(id);
    emit changed();
    // Checked after changed(), whose listeners may have asked for more tiles.
    if (m_pending.isEmpty())
        emit settled();
}
