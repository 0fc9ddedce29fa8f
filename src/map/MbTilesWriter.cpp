/*
 * Creates the database in open(), adds a row per write() and ends with close(), which the
 * destructor also calls. The calls share the connection named by m_connection, so they must run on
 * one thread; an empty name means no connection and makes write() and close() do nothing. Errors
 * are reported by the failed signal and do not close the connection.
 */
#include "MbTilesWriter.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

MbTilesWriter::~MbTilesWriter()
{
    close();
}

void MbTilesWriter::open(const QString &name, int minZoom, int maxZoom)
{
    // An old file that already has these tables would make CREATE TABLE fail.
    QFile::remove(m_path);
    m_connection = QStringLiteral("dtelemetry-mbtiles-writer-%1").arg(quintptr(this), 0, 16);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    QSqlQuery q(db);
    if (!db.open() || !q.exec(QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT)")) ||
        !q.exec(QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                               "tile_data BLOB)")) ||
        !q.exec(QStringLiteral("CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)"))) {
        // The connection stays registered, so close() still removes it and emits closed.
        emit failed(QStringLiteral("не удалось создать файл %1").arg(m_path));
        return;
    }
    const QList<std::pair<QString, QString>> metadata{{QStringLiteral("name"), name},
                                                      {QStringLiteral("format"), QStringLiteral("png")},
                                                      {QStringLiteral("minzoom"), QString::number(minZoom)},
                                                      {QStringLiteral("maxzoom"), QString::number(maxZoom)}};
    for (const auto &[key, value] : metadata) {
        q.prepare(QStringLiteral("INSERT INTO metadata VALUES (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(value);
        q.exec();
    }
}

void MbTilesWriter::write(const TileId &id, const QByteArray &bytes)
{
    if (m_connection.isEmpty())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // With the unique index from open(), a tile written twice keeps its last bytes.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO tiles VALUES (?, ?, ?, ?)"));
    q.addBindValue(id.z);
    q.addBindValue(id.x);
    q.addBindValue(id.tmsRow());
    q.addBindValue(bytes);
    if (!q.exec())
        emit failed(QStringLiteral("не удалось записать плитку в %1").arg(m_path));
}

void MbTilesWriter::close()
{
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    // Makes a second close() do nothing, so closed is not emitted twice.
    m_connection.clear();
    emit closed();
}
