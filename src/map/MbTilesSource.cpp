/*
 * Hands requests to a worker on a second thread and takes its answers back through queued signals;
 * the attribution is empty until the first request opens the file.
 */
#include "MbTilesSource.h"

#include "MbTilesWorker.h"

MbTilesSource::MbTilesSource(const QString &path, QObject *parent) : TileSource(parent)
{
    qRegisterMetaType<TileId>();
    auto *worker = new MbTilesWorker(path);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &MbTilesSource::wanted, worker, &MbTilesWorker::read, Qt::QueuedConnection);
    connect(worker, &MbTilesWorker::ready, this, &TileSource::tileReady, Qt::QueuedConnection);
    connect(worker, &MbTilesWorker::failed, this, &TileSource::tileFailed, Qt::QueuedConnection);
    connect(worker, &MbTilesWorker::opened, this, [this](const QString &text) { m_attribution = text; });
    m_thread.setObjectName(QStringLiteral("mbtiles"));
    m_thread.start();
}

MbTilesSource::~MbTilesSource()
{
    // The worker is deleted as the thread finishes, on the thread its database connection belongs
    // to.
    m_thread.quit();
    m_thread.wait();
}

void MbTilesSource::request(const TileId &id)
{
    emit wanted(id);
}
