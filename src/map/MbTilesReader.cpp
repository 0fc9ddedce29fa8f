/*
 * Opens the file read-only under a connection name of its own and looks up tiles and metadata by
 * query. A failure in the constructor leaves a text in m_error, and with one set tile() and
 * metadata() return nothing without touching the database.
 */
#include "MbTilesReader.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// The object's address keeps the name unique among living readers; Qt would replace a connection
// of the same name.
MbTilesReader::MbTilesReader(const QString &path)
    : m_connection(QStringLiteral("dtelemetry-mbtiles-%1").arg(quintptr(this), 0, 16))
{
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("файл %1 не найден").arg(QFileInfo(path).fileName());
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        m_error = QStringLiteral("%1 не открывается").arg(QFileInfo(path).fileName());
        return;
    }
    // SQLite opens a file without reading it, so a file that is not a database shows up only at
    // the first query.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT 1 FROM tiles LIMIT 1")))
        m_error = QStringLiteral("%1 не файл MBTiles").arg(QFileInfo(path).fileName());
}

MbTilesReader::~MbTilesReader()
{
    // No connection was added if the file was not found.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

std::optional<QByteArray> MbTilesReader::tile(const TileId &id) const
{
    if (!m_error.isEmpty())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?"));
    query.addBindValue(id.z);
    query.addBindValue(id.x);
    query.addBindValue(id.tmsRow());
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

QString MbTilesReader::metadata(const QString &name) const
{
    if (!m_error.isEmpty())
        return {};
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT value FROM metadata WHERE name = ?"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}
