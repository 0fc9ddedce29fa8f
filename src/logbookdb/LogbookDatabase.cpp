/*
 * Keeps captures and the flights found in them in one SQLite file. open() takes a lock file that
 * decides who may write, moves an unusable database aside and brings the schema up to date; a
 * second copy of the program can still read. addCapture() replaces what was known of a path in one
 * transaction, adding or extending flights and putting the pilot's notes back. A flight running
 * across captures stays one row, found again through the carry stored with the earlier capture.
 * The reading methods return empty results when a query fails.
 */
#include "LogbookDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

// Run in order by createSchema() on a fresh database. A column added here also needs an ALTER step
// there for logbooks that already exist, as min_tx_rssi has. carry holds the flight still under
// way as JSON and carry_flight_id its row in flights. The unique fingerprint refuses the same
// content recorded twice, even under another path.
const char *const Schema[] = {
    "CREATE TABLE captures(id INTEGER PRIMARY KEY, path TEXT NOT NULL, kind TEXT NOT NULL,"
    " fingerprint TEXT NOT NULL UNIQUE, start_utc INTEGER, duration_ms INTEGER, readable INTEGER NOT NULL,"
    " problem TEXT NOT NULL DEFAULT '', carry TEXT, carry_flight_id INTEGER)",
    "CREATE TABLE flights(id INTEGER PRIMARY KEY, capture_id INTEGER NOT NULL REFERENCES captures(id),"
    " start_ms INTEGER NOT NULL, end_capture_id INTEGER NOT NULL REFERENCES captures(id), end_ms INTEGER NOT NULL,"
    " start_utc INTEGER NOT NULL, end_utc INTEGER NOT NULL, by_arming INTEGER NOT NULL, pieces INTEGER NOT NULL,"
    " sender TEXT NOT NULL, cells INTEGER NOT NULL, suggested_model TEXT NOT NULL, max_height REAL,"
    " max_distance REAL, top_speed REAL, min_rssi INTEGER, min_cell REAL, mah REAL NOT NULL,"
    " alarms TEXT NOT NULL, note TEXT NOT NULL DEFAULT '', hidden INTEGER NOT NULL DEFAULT 0, min_tx_rssi INTEGER)",
    "CREATE INDEX flights_by_start ON flights(start_utc)",
    "CREATE INDEX captures_by_start ON captures(start_utc)",
    "CREATE TABLE models(suggested TEXT PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE folders(path TEXT PRIMARY KEY)",
};

// entryOf() reads these columns by position, 0 to 21, so the two must change together; a new
// column is simplest at the end. The pilot's name for a model goes before the suggested one, and
// the LEFT JOIN keeps flights whose model was never named. The path and kind are those of the
// capture the flight began in.
const char *const FlightColumns =
    "SELECT f.id, f.start_ms, f.end_ms, f.start_utc, f.end_utc, f.by_arming, f.pieces, f.sender, f.cells,"
    " f.max_height, f.max_distance, f.top_speed, f.min_rssi, f.min_cell, f.mah, f.alarms, f.note, f.hidden,"
    " COALESCE(m.name, f.suggested_model), c.path, c.kind, f.min_tx_rssi"
    " FROM flights f JOIN captures c ON c.id = f.capture_id LEFT JOIN models m ON m.suggested = f.suggested_model";

// Alarm names hold no line breaks.
const QChar AlarmSeparator = u'\n';

// An invalid QVariant is bound as NULL, which keeps "no data" apart from a measured zero.
QVariant optional(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant optional(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// A null QString would be bound as NULL.
QVariant text(const QString &s)
{
    // The text columns filled through here are NOT NULL, so a NULL would make the whole statement
    // fail.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

std::optional<double> optionalReal(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

LogbookEntry entryOf(const QSqlQuery &q)
{
    LogbookEntry e;
    FoundFlight &f = e.flight;
    e.id = q.value(0).toLongLong();
    f.startMs = q.value(1).toLongLong();
    f.endMs = q.value(2).toLongLong();
    f.startUtcMs = q.value(3).toLongLong();
    f.endUtcMs = q.value(4).toLongLong();
    f.byArming = q.value(5).toBool();
    f.pieces = q.value(6).toInt();
    f.sender = q.value(7).toString();
    f.cellCount = q.value(8).toInt();
    f.maxHeightM = optionalReal(q.value(9));
    f.maxDistanceM = optionalReal(q.value(10));
    f.topSpeedKmh = optionalReal(q.value(11));
    f.minRssi = q.value(12).isNull() ? std::nullopt : std::optional<int>(q.value(12).toInt());
    f.minCellV = optionalReal(q.value(13));
    f.mAh = q.value(14).toDouble();
    const QString alarms = q.value(15).toString();
    // Splitting an empty string would give a list holding one empty name instead of an empty list.
    if (!alarms.isEmpty())
        f.alarms = alarms.split(AlarmSeparator);
    e.note = q.value(16).toString();
    e.hidden = q.value(17).toBool();
    e.model = q.value(18).toString();
    e.sourcePath = q.value(19).toString();
    e.sourceKind = q.value(20).toString();
    f.minTxRssi = q.value(21).isNull() ? std::nullopt : std::optional<int>(q.value(21).toInt());
    return e;
}

bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // SQLite takes a zero-length file for an empty database, so it passes. The 16 bytes are the 15
    // characters and the zero that ends them.
    return file.size() == 0 || file.read(16) == QByteArray("SQLite format 3", 16);
}

} // namespace

// Qt keeps connections in a program-wide table by name, so a unique name lets several of these
// objects be open at once.
LogbookDatabase::LogbookDatabase() : m_connection(QUuid::createUuid().toString()) {}

LogbookDatabase::~LogbookDatabase()
{
    close();
}

// The window's AppDataLocation, whichever program asks: dtelemetry-cli,
// named otherwise, keeps the same logbook.
QString LogbookDatabase::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("dtelemetry/logbook.sqlite"));
}

void LogbookDatabase::close()
{
    // The lock is left alone: open() closes a rejected file and moves it aside while still holding
    // the right to write.
    if (m_db.isValid()) {
        m_db.close();
        // Qt expects no handle to be left on a connection when it is removed, so ours is dropped
        // first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool LogbookDatabase::fail(const QString &what, const QString &why)
{
    // The false result lets a caller record the error and give up in one statement.
    m_error = what + QStringLiteral(": ") + why;
    return false;
}

bool LogbookDatabase::open(const QString &path)
{
    close();
    m_path = path;
    m_error.clear();
    m_setAside.clear();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(path, QStringLiteral("папка не создаётся"));
    m_lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Zero turns off expiry by age, so a lock held for hours of use is not taken over by another
    // copy.
    m_lock->setStaleLockTime(0);
    // Does not wait: when another copy holds the lock, this one goes on as a reader.
    m_writable = m_lock->tryLock(0);
    if (!m_writable)
        m_lock.reset();
    const bool exists = QFileInfo::exists(path);
    // A reader cannot create the file, so without one there is nothing to show yet.
    if (!m_writable && !exists)
        return fail(path, QStringLiteral("журнал ещё не создан другой копией программы"));
    // Only the holder of the lock moves files. The header is tested before SQLite opens the file;
    // a reader skips this and relies on judge().
    if (m_writable && exists && !hasSqliteHeader(path) && !setAside(QStringLiteral("это не база данных"),
                                                                    QStringLiteral("damaged")))
        return false;
    if (!openFile(!m_writable))
        return false;
    const QString problem = judge();
    // A reader stops here even with an older schema, because upgrading it is a write.
    if (problem.isEmpty())
        return m_writable ? createSchema() : true;
    if (!m_writable)
        return fail(path, problem);
    // The connection has to let go of the file before it is renamed.
    close();
    // The mark from judge() only picks the suffix and is cut off before the reason is shown.
    const bool newer = problem.startsWith(u'!');
    if (!setAside(newer ? problem.mid(1) : problem, newer ? QStringLiteral("newer") : QStringLiteral("damaged")))
        return false;
    // The old file is out of the way, so this opens a new, empty one at the same path.
    return openFile(false) && createSchema();
}

// Takes no lock, and checks neither the content nor the schema. The caller must know that the file
// is already a logbook of the current schema, for instance because another object has opened it
// with open().
bool LogbookDatabase::openBeside(const QString &path, bool writable)
{
    close();
    m_path = path;
    m_error.clear();
    m_writable = writable;
    return openFile(!writable);
}

bool LogbookDatabase::openFile(bool readOnly)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_path);
    // A statement that meets another connection's lock waits this long before it fails.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    // In this mode SQLite also refuses to create a missing file.
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open())
        return fail(m_path, m_db.lastError().text());
    return true;
}

// Why the open file cannot be the logbook; "!" first when it is a newer one's.
QString LogbookDatabase::judge()
{
    QSqlQuery q(m_db);
    // Opening a database reads little of it, so damage may show only once a statement runs.
    // quick_check walks the file and returns the single row "ok" or a list of faults, the first of
    // which goes into the message.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return QStringLiteral("не читается (%1)").arg(q.lastError().text());
    if (q.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("повреждён (%1)").arg(q.value(0).toString());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return QStringLiteral("не читается (%1)").arg(q.lastError().text());
    const int version = q.value(0).toInt();
    // An older version is accepted here, as createSchema() upgrades it; a newer one may hold
    // things this code does not know.
    if (version > SchemaVersion)
        return QStringLiteral("!из более новой версии программы (схема %1)").arg(version);
    // SQLite reports version 0 where none was ever set. With no tables that is a new file, ours to
    // fill; with tables it belongs to some other program.
    if (version == 0 && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next() &&
        q.value(0).toInt() > 0)
        return QStringLiteral("чужая база данных");
    return {};
}

bool LogbookDatabase::setAside(const QString &why, const QString &suffix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + u'.' + suffix + u'-' + stamp;
    // Two files set aside within the same second would share a name, so the second gets -2, the
    // next -3 and so on.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + u'.' + suffix + u'-' + stamp + u'-' + QString::number(n);
    if (!QFile::rename(m_path, target))
        return fail(m_path, QStringLiteral("не переименовывается в %1").arg(target));
    // SQLite finds these by the database's name. The log may hold commits not yet copied into the
    // main file, so it must go along with it, and left behind it would lie beside the new
    // database.
    for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_path + side))
            QFile::rename(m_path + side, target + side);
    }
    m_setAside = QStringLiteral("Журнал полётов %1: он сохранён как %2, начат новый.").arg(why, target);
    return true;
}

// Only once the file is judged the logbook: nothing else is written to.
bool LogbookDatabase::createSchema()
{
    QSqlQuery q(m_db);
    // Readers go on reading while the writer writes.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // With the write-ahead log this syncs at checkpoints instead of at every commit: a power cut
    // may cost the latest commits but leaves the database consistent.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(m_path, q.lastError().text());
    const int version = q.value(0).toInt();
    if (version == SchemaVersion)
        return true;
    // The tables and the version number change in one transaction, so a failed statement leaves
    // the file as it was and the next open() can try again.
    m_db.transaction();
    // The first logbooks lack the radio's lowest signal: their flights show none.
    if (version == 1) {
        if (!q.exec(QStringLiteral("ALTER TABLE flights ADD COLUMN min_tx_rssi INTEGER"))) {
            m_db.rollback();
            return fail(m_path, q.lastError().text());
        }
        q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
        return m_db.commit() || fail(m_path, m_db.lastError().text());
    }
    // Reached with version 0, which judge() lets through only when the database has no tables.
    for (const char *statement : Schema) {
        if (!q.exec(QLatin1String(statement))) {
            m_db.rollback();
            return fail(m_path, q.lastError().text());
        }
    }
    q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    return m_db.commit() || fail(m_path, m_db.lastError().text());
}

bool LogbookDatabase::knowsFingerprint(const QString &fingerprint) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM captures WHERE fingerprint = ?"));
    q.addBindValue(fingerprint);
    // A failed query also answers false, the same as an unknown capture.
    return q.exec() && q.next();
}

std::optional<FlightCarry> LogbookDatabase::carryBefore(qint64 startUtcMs, qint64 *captureId) const
{
    QSqlQuery q(m_db);
    // The query goes by when the earlier capture ended: at most ReconnectMs before the new start,
    // or still running then. Of several the latest started is taken.
    q.prepare(QStringLiteral("SELECT id, carry FROM captures WHERE carry IS NOT NULL AND start_utc <= ?"
                             " AND start_utc + duration_ms >= ? ORDER BY start_utc DESC LIMIT 1"));
    q.addBindValue(startUtcMs);
    q.addBindValue(startUtcMs - FlightCarry::ReconnectMs);
    if (!q.exec() || !q.next())
        return std::nullopt;
    std::optional<FlightCarry> carry = FlightCarry::fromJson(q.value(1).toByteArray());
    // The flight's own last activity is the stricter test. A capture that ended 90 s before this
    // start passes the query, but if the model was last active 60 s before that end, the gap is
    // 150 s and the flight is not carried on.
    if (carry && !carry->continuesInto(startUtcMs))
        return std::nullopt;
    // captureId is written only when a carry is returned, so the caller's value stays as it was
    // otherwise.
    if (carry && captureId)
        *captureId = q.value(0).toLongLong();
    return carry;
}

std::optional<LogbookDatabase::Capture> LogbookDatabase::captureFollowing(qint64 utcMs,
                                                                         qint64 startedAfterUtcMs) const
{
    QSqlQuery q(m_db);
    // Finds the earliest readable capture starting from utcMs to ReconnectMs after it, both ends
    // included. The strict second bound keeps a capture that passes its own start from being given
    // itself.
    q.prepare(QStringLiteral("SELECT id, path, start_utc, duration_ms, fingerprint FROM captures"
                             " WHERE kind = 'dtlog' AND readable <> 0 AND start_utc >= ? AND start_utc > ?"
                             " AND start_utc <= ? ORDER BY start_utc LIMIT 1"));
    q.addBindValue(utcMs);
    q.addBindValue(startedAfterUtcMs);
    q.addBindValue(utcMs + FlightCarry::ReconnectMs);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Capture c;
    c.id = q.value(0).toLongLong();
    c.path = q.value(1).toString();
    c.startUtcMs = q.value(2).toLongLong();
    c.durationMs = q.value(3).toLongLong();
    c.fingerprint = q.value(4).toString();
    return c;
}

qint64 LogbookDatabase::captureId(const QString &fingerprint) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM captures WHERE fingerprint = ?"));
    q.addBindValue(fingerprint);
    // 0 means none, since SQLite numbers rows from 1 by itself.
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// carriedFromCaptureId is the id set by carryBefore(), or 0 when no flight is carried in. A failed
// step rolls everything back, including the removal of the path's earlier rows.
bool LogbookDatabase::addCapture(const QString &path, const QString &fingerprint, const CaptureFlights &found,
                                 qint64 carriedFromCaptureId, const QString &kind)
{
    if (!m_writable)
        return fail(m_path, QStringLiteral("журнал открыт только для чтения"));
    m_db.transaction();
    std::vector<Kept> kept;
    // Must come before the insert: a capture read again with the same content has the same
    // fingerprint, which the unique column would refuse while the old row is there.
    if (!forgetCapture(path, &kept)) {
        m_error = path + QStringLiteral(": ") + m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    QSqlQuery q(m_db);
    // carry and carry_flight_id stay NULL unless a flight is still under way at the end, when they
    // are filled in below.
    q.prepare(QStringLiteral("INSERT INTO captures(path, kind, fingerprint, start_utc, duration_ms, readable, problem)"
                             " VALUES(?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : {text(path), text(kind), QVariant(fingerprint), QVariant(found.startUtcMs),
                              QVariant(found.durationMs), QVariant(found.readable), text(found.problem)})
        q.addBindValue(v);
    if (!q.exec()) {
        m_db.rollback();
        return fail(path, q.lastError().text());
    }
    const qint64 captureId = q.lastInsertId().toLongLong();

    // The flight the earlier capture handed on is already listed, ended where that capture ended.
    qint64 carriedRow = 0;
    qint64 carriedStartUtc = 0;
    if (carriedFromCaptureId) {
        q.prepare(QStringLiteral("SELECT carry_flight_id, carry FROM captures WHERE id = ?"));
        q.addBindValue(carriedFromCaptureId);
        if (q.exec() && q.next()) {
            carriedRow = q.value(0).toLongLong();
            // A flight keeps its first start through every reconnect, so that moment identifies it
            // among this capture's flights.
            if (const std::optional<FlightCarry> c = FlightCarry::fromJson(q.value(1).toByteArray()))
                carriedStartUtc = c->flight.startUtcMs;
        }
        // The carry is handed over once: carryBefore() skips captures without one, so no later
        // capture can take up the same flight from here.
        q.prepare(QStringLiteral("UPDATE captures SET carry = NULL, carry_flight_id = NULL WHERE id = ?"));
        q.addBindValue(carriedFromCaptureId);
        q.exec();
    }
    bool ok = true;
    // The carried flight's span here, where a flight of this capture read before began.
    std::optional<std::pair<qint64, qint64>> joined;
    // Extends the carried row when the flight is the one carried in, and inserts a new row
    // otherwise. It is the same flight if it spans more than one capture and began at the carried
    // start. Returns the row's id, or 0 on failure.
    const auto write = [&](const FoundFlight &f) -> qint64 {
        if (carriedRow && f.pieces > 1 && f.startUtcMs == carriedStartUtc) {
            joined = std::pair(found.startUtcMs, f.endUtcMs);
            return updateFlight(carriedRow, captureId, f) ? carriedRow : 0;
        }
        return insertFlight(captureId, captureId, f);
    };
    // With ok tested first, nothing more is written after a failure.
    for (const FoundFlight &f : found.flights)
        ok = ok && write(f) != 0;
    // The unfinished flight is listed straight away, so it is there even if no capture follows.
    // Its row is stored next to the carry for the next capture to extend: a flight over three
    // captures is inserted by the first and updated by the other two.
    if (ok && found.carryOut) {
        const qint64 row = write(found.carryOut->flight);
        q.prepare(QStringLiteral("UPDATE captures SET carry = ?, carry_flight_id = ? WHERE id = ?"));
        q.addBindValue(QString::fromUtf8(found.carryOut->toJson()));
        q.addBindValue(row);
        q.addBindValue(captureId);
        ok = row != 0 && q.exec();
    }
    // When this capture was read before the one preceding it, its part of the flight had a row of
    // its own. If the capture starts at 1000000 and the joined flight ends at 1300000, a note kept
    // from a flight begun at 1000400 falls within that span and goes to the carried row.
    for (const Kept &k : kept) {
        // Joined to the flight carried in, it keeps what the pilot wrote on it.
        const bool intoJoined = joined && k.startUtcMs >= joined->first && k.startUtcMs <= joined->second;
        // Outside the joined span a flight is found again by its exact start, which reading the
        // same records again reproduces. An update that matches no row is not an error.
        q.prepare(intoJoined ? QStringLiteral("UPDATE flights SET note = ?, hidden = ? WHERE id = ?")
                             : QStringLiteral("UPDATE flights SET note = ?, hidden = ? WHERE capture_id = ? AND start_utc = ?"));
        q.addBindValue(text(k.note));
        q.addBindValue(k.hidden);
        if (intoJoined) {
            q.addBindValue(carriedRow);
        } else {
            q.addBindValue(captureId);
            q.addBindValue(k.startUtcMs);
        }
        ok = ok && q.exec();
    }
    if (!ok) {
        m_error = path + QStringLiteral(": ") + m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return m_db.commit() || fail(path, m_db.lastError().text());
}

// Runs inside addCapture()'s transaction, which undoes the deletions if a later step fails. A path
// that was never recorded gives no ids and counts as success.
bool LogbookDatabase::forgetCapture(const QString &path, std::vector<Kept> *kept)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM captures WHERE path = ?"));
    q.addBindValue(path);
    if (!q.exec())
        return false;
    // The ids are read out first because the loop below prepares q anew, which discards the rows
    // of the first query.
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    for (const qint64 id : ids) {
        // Only flights with a note or hidden by the pilot are kept; the rest is found again by
        // reading the capture.
        q.prepare(QStringLiteral("SELECT start_utc, note, hidden FROM flights WHERE capture_id = ?"
                                 " AND (note <> '' OR hidden <> 0)"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
        while (q.next())
            kept->push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toBool()});
        // Flights go first, as their capture_id refers to the capture. One carried in from an
        // earlier capture belongs to that one and is not deleted here.
        for (const char *statement : {"DELETE FROM flights WHERE capture_id = ?", "DELETE FROM captures WHERE id = ?"}) {
            q.prepare(QLatin1String(statement));
            q.addBindValue(id);
            if (!q.exec())
                return false;
        }
    }
    return true;
}

qint64 LogbookDatabase::insertFlight(qint64 captureId, qint64 endCaptureId, const FoundFlight &f)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO flights(capture_id, start_ms, end_capture_id, end_ms, start_utc, end_utc, by_arming, pieces,"
        " sender, cells, suggested_model, max_height, max_distance, top_speed, min_rssi, min_cell, mah, alarms,"
        " min_tx_rssi) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Bound by position, in the order of the column list above. note and hidden are left out and
    // take their defaults.
    for (const QVariant &v :
         {QVariant(captureId), QVariant(f.startMs), QVariant(endCaptureId), QVariant(f.endMs), QVariant(f.startUtcMs),
          QVariant(f.endUtcMs), QVariant(f.byArming), QVariant(f.pieces), text(f.sender), QVariant(f.cellCount),
          text(f.suggestedModel()), optional(f.maxHeightM), optional(f.maxDistanceM), optional(f.topSpeedKmh),
          optional(f.minRssi), optional(f.minCellV), QVariant(f.mAh), text(f.alarms.join(AlarmSeparator)),
          optional(f.minTxRssi)})
        q.addBindValue(v);
    // 0 tells the caller that the insert failed.
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

bool LogbookDatabase::updateFlight(qint64 flightId, qint64 endCaptureId, const FoundFlight &f)
{
    QSqlQuery q(m_db);
    // The start, the first capture, the note and the hidden mark are left out, so they stay as
    // they were. The other values replace the old ones without merging, because a carried flight
    // already includes what its earlier captures gave.
    q.prepare(QStringLiteral(
        "UPDATE flights SET end_capture_id = ?, end_ms = ?, end_utc = ?, by_arming = ?, pieces = ?, sender = ?,"
        " cells = ?, suggested_model = ?, max_height = ?, max_distance = ?, top_speed = ?, min_rssi = ?,"
        " min_cell = ?, mah = ?, alarms = ?, min_tx_rssi = ? WHERE id = ?"));
    // The flight's id comes last, for the WHERE at the end of the statement.
    for (const QVariant &v :
         {QVariant(endCaptureId), QVariant(f.endMs), QVariant(f.endUtcMs), QVariant(f.byArming), QVariant(f.pieces),
          text(f.sender), QVariant(f.cellCount), text(f.suggestedModel()), optional(f.maxHeightM),
          optional(f.maxDistanceM), optional(f.topSpeedKmh), optional(f.minRssi), optional(f.minCellV),
          QVariant(f.mAh), text(f.alarms.join(AlarmSeparator)), optional(f.minTxRssi), QVariant(flightId)})
        q.addBindValue(v);
    return q.exec();
}

QStringList LogbookDatabase::folders() const
{
    QStringList list;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT path FROM folders ORDER BY path"))) {
        while (q.next())
            list.append(q.value(0).toString());
    }
    return list;
}

bool LogbookDatabase::addFolder(const QString &folder)
{
    if (!m_writable)
        return false;
    QSqlQuery q(m_db);
    // A folder already listed is left as it is and still counts as success.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO folders(path) VALUES(?)"));
    q.addBindValue(folder);
    return q.exec();
}

std::vector<LogbookEntry> LogbookDatabase::flights(bool withHidden) const
{
    std::vector<LogbookEntry> list;
    QSqlQuery q(m_db);
    // The rows are read once from first to last, so Qt need not keep those already passed.
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(FlightColumns) + (withHidden ? QString() : QStringLiteral(" WHERE f.hidden = 0")) +
                QStringLiteral(" ORDER BY f.start_utc DESC")))
        return list;
    while (q.next())
        list.push_back(entryOf(q));
    return list;
}

std::optional<LogbookEntry> LogbookDatabase::flight(qint64 id) const
{
    QSqlQuery q(m_db);
    // Hidden flights are found as well, unlike in flights(false).
    q.prepare(QLatin1String(FlightColumns) + QStringLiteral(" WHERE f.id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return entryOf(q);
}

std::vector<LogbookDatabase::Capture> LogbookDatabase::badCaptures() const
{
    std::vector<Capture> list;
    QSqlQuery q(m_db);
    // Also lists captures that could be read but had a problem noted.
    if (!q.exec(QStringLiteral("SELECT id, path, start_utc, duration_ms, readable, problem FROM captures"
                               " WHERE readable = 0 OR problem <> '' ORDER BY path")))
        return list;
    while (q.next())
        list.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                        q.value(3).toLongLong(), q.value(4).toBool(), q.value(5).toString(), QString()});
    return list;
}

int LogbookDatabase::flightCount() const
{
    QSqlQuery q(m_db);
    // Hidden flights do not count, and a failed query gives 0.
    return q.exec(QStringLiteral("SELECT count(*) FROM flights WHERE hidden = 0")) && q.next() ? q.value(0).toInt()
                                                                                              : 0;
}

std::vector<LogbookTotals> LogbookDatabase::totals(const QString &keyExpression) const
{
    std::vector<LogbookTotals> list;
    QSqlQuery q(m_db);
    // The expression is pasted in as SQL, because a bound value would be one constant for all rows
    // and form a single group. Pass only fixed expressions over f and m. Hidden flights are left
    // out of the sums.
    const QString sql = QStringLiteral(
                            "SELECT %1 AS k, count(*), sum(f.end_utc - f.start_utc), sum(f.mah),"
                            " max(f.max_height), max(f.max_distance) FROM flights f LEFT JOIN models m"
                            " ON m.suggested = f.suggested_model WHERE f.hidden = 0 GROUP BY k ORDER BY k")
                            .arg(keyExpression);
    if (!q.exec(sql))
        return list;
    // Where no flight in a group has a height or distance, max() is NULL and is read as 0 here.
    while (q.next())
        list.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toDouble(),
                        q.value(4).toDouble(), q.value(5).toDouble()});
    return list;
}

std::vector<LogbookTotals> LogbookDatabase::totalsByModel() const
{
    // Groups by the name shown, so "Betaflight 4S" and "Betaflight 5S" add up to one line once the
    // pilot gives both the same name.
    return totals(QStringLiteral("COALESCE(m.name, f.suggested_model)"));
}

std::vector<LogbookTotals> LogbookDatabase::totalsBySeason() const
{
    // strftime takes seconds, hence the division. The year is the local one: a flight shortly
    // before midnight UTC on New Year's Eve counts for the new year in a zone two hours ahead.
    return totals(QStringLiteral("strftime('%Y', f.start_utc / 1000, 'unixepoch', 'localtime')"));
}

bool LogbookDatabase::setNote(qint64 flightId, const QString &note)
{
    if (!m_writable)
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE flights SET note = ? WHERE id = ?"));
    q.addBindValue(text(note));
    q.addBindValue(flightId);
    // An unknown id updates no row and gives false; writing the same note again still counts as
    // one row.
    return q.exec() && q.numRowsAffected() == 1;
}

bool LogbookDatabase::setHidden(qint64 flightId, bool hidden)
{
    if (!m_writable)
        return false;
    QSqlQuery q(m_db);
    // The row stays and can be shown again with false. forgetCapture() keeps the mark when the
    // capture is read anew.
    q.prepare(QStringLiteral("UPDATE flights SET hidden = ? WHERE id = ?"));
    q.addBindValue(hidden);
    q.addBindValue(flightId);
    return q.exec() && q.numRowsAffected() == 1;
}

bool LogbookDatabase::setModelName(const QString &suggested, const QString &name)
{
    if (!m_writable)
        return false;
    QSqlQuery q(m_db);
    // An empty or blank name removes the pilot's own, and queries fall back to the suggested one.
    // Removing a name that was never set succeeds too.
    if (name.trimmed().isEmpty()) {
        q.prepare(QStringLiteral("DELETE FROM models WHERE suggested = ?"));
        q.addBindValue(suggested);
    } else {
        // The name belongs to the suggestion and not to one flight, so it applies to every flight
        // with that suggestion, later ones included.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO models(suggested, name) VALUES(?, ?)"));
        q.addBindValue(suggested);
        q.addBindValue(name.trimmed());
    }
    return q.exec();
}
