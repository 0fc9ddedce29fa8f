#pragma once

#include "LogbookEntry.h"
#include "LogbookTotals.h"
#include "logbook/CaptureFlights.h"

#include <QLockFile>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The logbook: SQLite through Qt SQL. One instance of the program writes
// (it holds the lock file beside the database); another opens it to read
// only, and SQLite's own locking with a busy timeout keeps their reads and
// writes apart. A file that is no database, a damaged one, or one of a newer
// schema is moved aside under a name of its own and a new logbook started:
// never overwritten.
class LogbookDatabase
{
public:
    static constexpr int SchemaVersion = 2;
    static constexpr int BusyTimeoutMs = 5000;

    // The capture of a flight as the logbook knows it.
    struct Capture
    {
        qint64 id = 0;
        QString path;
        qint64 startUtcMs = 0;
        qint64 durationMs = 0;
        bool readable = true;
        QString problem;
        QString fingerprint;
    };

    LogbookDatabase();
    ~LogbookDatabase();
    LogbookDatabase(const LogbookDatabase &) = delete;
    LogbookDatabase &operator=(const LogbookDatabase &) = delete;

    // logbook.sqlite in the window's data folder.
    static QString defaultPath();
    bool open(const QString &path);
    // Another connection, for another thread, to a logbook open(ed) here:
    // writable when that one is; it takes no lock and judges nothing.
    bool openBeside(const QString &path, bool writable);
    bool isOpen() const { return m_db.isOpen(); }
    bool isWritable() const { return m_writable; }
    const QString &errorText() const { return m_error; }
    // What was moved aside on opening, and why, in Russian; empty when nothing was.
    const QString &setAsideText() const { return m_setAside; }
    const QString &path() const { return m_path; }

    bool knowsFingerprint(const QString &fingerprint) const;
    // The flight under way when the capture ending last before `startUtcMs` ended, if any.
    std::optional<FlightCarry> carryBefore(qint64 startUtcMs, qint64 *captureId) const;
    // The readable capture, not a radio log, that starts soon enough after
    // `utcMs` to carry on a flight last active then, and later than
    // `startedAfterUtcMs`: an empty capture leaves the flight's last moment
    // where it was, and would otherwise follow itself.
    std::optional<Capture> captureFollowing(qint64 utcMs, qint64 startedAfterUtcMs) const;
    // 0 when no capture has that fingerprint.
    qint64 captureId(const QString &fingerprint) const;
    // Stores what was found in a capture (or why it could not be read) in one
    // transaction: its flights, the carried flight it ended, the one it hands
    // on. A capture at the same path seen before with another fingerprint has
    // changed (it grew): its flights are replaced, their notes and hiding kept.
    bool addCapture(const QString &path, const QString &fingerprint, const CaptureFlights &found,
                    qint64 carriedFromCaptureId = 0, const QString &kind = QStringLiteral("dtlog"));
    // The folders scanned before, for the next scan.
    QStringList folders() const;
    bool addFolder(const QString &folder);

    // Newest first; hidden ones only when asked.
    std::vector<LogbookEntry> flights(bool withHidden = false) const;
    std::optional<LogbookEntry> flight(qint64 id) const;
    std::vector<Capture> badCaptures() const;
    int flightCount() const;
    std::vector<LogbookTotals> totalsByModel() const;
    std::vector<LogbookTotals> totalsBySeason() const;

    bool setNote(qint64 flightId, const QString &note);
    bool setHidden(qint64 flightId, bool hidden);
    // Names every flight suggested as `suggested` (the name for the model).
    bool setModelName(const QString &suggested, const QString &name);

private:
    bool openFile(bool readOnly);
    QString judge();
    bool setAside(const QString &why, const QString &suffix);
    bool createSchema();
    bool fail(const QString &what, const QString &why);
    struct Kept
    {
        qint64 startUtcMs;
        QString note;
        bool hidden;
    };
    bool forgetCapture(const QString &path, std::vector<Kept> *kept);
    qint64 insertFlight(qint64 captureId, qint64 endCaptureId, const FoundFlight &f);
    bool updateFlight(qint64 flightId, qint64 endCaptureId, const FoundFlight &f);
    std::vector<LogbookTotals> totals(const QString &keyExpression) const;
    void close();

    QString m_connection;
    QSqlDatabase m_db;
    QString m_path;
    QString m_error;
    QString m_setAside;
    std::unique_ptr<QLockFile> m_lock;
    bool m_writable = false;
};
