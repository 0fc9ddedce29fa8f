#pragma once

#include "TileId.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One MBTiles file read through Qt's SQLite driver, on whatever thread made
// it (a connection belongs to its thread). Rows are TMS, counted from the south.
class MbTilesReader
{
public:
    explicit MbTilesReader(const QString &path);
    ~MbTilesReader();
    MbTilesReader(const MbTilesReader &) = delete;
    MbTilesReader &operator=(const MbTilesReader &) = delete;

    // Empty when the file opened as MBTiles; otherwise why not, in Russian.
    QString error() const { return m_error; }
    // The tile's bytes; nullopt when the file has none there.
    std::optional<QByteArray> tile(const TileId &id) const;
    QString metadata(const QString &name) const;

private:
    QString m_connection;
    QString m_error;
};
