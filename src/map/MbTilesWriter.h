#pragma once

#include "TileId.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Writes tiles into a new MBTiles file, on the thread it is moved to: the
// schema, the metadata, then the tiles as they come, rows counted from the south.
class MbTilesWriter : public QObject
{
    Q_OBJECT
public:
    explicit MbTilesWriter(const QString &path) : m_path(path) {}
    ~MbTilesWriter() override;

    void open(const QString &name, int minZoom, int maxZoom);
    void write(const TileId &id, const QByteArray &bytes);
    void close();

signals:
    void failed(const QString &why);
    void closed();

private:
    QString m_path;
    QString m_connection;
};
