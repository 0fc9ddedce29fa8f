/*
 * Declares an object that turns tile ids into decoded images or failure texts, one signal per
 * read.
 */
#pragma once

#include "TileId.h"

#include <QImage>
#include <QObject>

#include <memory>

class MbTilesReader;

// The reading side of an MbTilesSource, living on its thread.
class MbTilesWorker : public QObject
{
    Q_OBJECT
public:
    explicit MbTilesWorker(const QString &path);
    // Defined in the .cpp, where MbTilesReader is complete, as unique_ptr needs to delete it.
    ~MbTilesWorker() override;

    void read(const TileId &id);

signals:
    void ready(const TileId &id, const QImage &image);
    void failed(const TileId &id, const QString &why);
    void opened(const QString &attribution);

private:
    QString m_path;
    std::unique_ptr<MbTilesReader> m_reader;
};
