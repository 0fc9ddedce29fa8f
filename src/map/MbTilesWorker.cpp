/*
 * Answers each read() with one signal, ready or failed, after opening the file on the first call.
 */
#include "MbTilesWorker.h"

#include "MbTilesReader.h"
#include "TileDecoder.h"

MbTilesWorker::MbTilesWorker(const QString &path) : m_path(path) {}

MbTilesWorker::~MbTilesWorker() = default;

void MbTilesWorker::read(const TileId &id)
{
    // Opened here, on the worker's thread, which the connection then belongs to.
    if (!m_reader) {
        // Kept even if opening failed, so later reads repeat the same error without trying the
        // file again; metadata() is then empty.
        m_reader = std::make_unique<MbTilesReader>(m_path);
        emit opened(m_reader->metadata(QStringLiteral("attribution")));
    }
    if (!m_reader->error().isEmpty()) {
        emit failed(id, m_reader->error());
        return;
    }
    const std::optional<QByteArray> bytes = m_reader->tile(id);
    if (!bytes) {
        emit failed(id, QStringLiteral("в файле карты нет этого района"));
        return;
    }
    const QImage image = TileDecoder::decode(*bytes);
    if (image.isNull()) {
        emit failed(id, QStringLiteral("плитка в файле карты повреждена"));
        return;
    }
    emit ready(id, image);
}
