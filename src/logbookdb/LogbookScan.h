#pragma once

#include "alarms/AlarmSettings.h"
#include "logbook/FlightCarry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class LogbookDatabase;

// Brings the logbook up to date with the captures in some folders: each
// capture not seen before (by its fingerprint) is decoded once, in the
// order of its name (the writer's names hold the start), so a flight
// across a reconnect is found from the capture before. The radios' CSV
// logs beside them, told by their content, are read as captures too; a
// log's flights begin and end in it.
class LogbookScan
{
public:
    // Called before each new capture; false stops the scan there.
    using Progress = std::function<bool(int done, int total, const QString &path)>;

    struct Outcome
    {
        int newCaptures = 0;
        int flights = 0;
        // "path: reason", one a capture that could not be read.
        QStringList bad;
        // Why the logbook could not take a capture; the scan stops there.
        QString error;
        bool stopped = false;
    };

    LogbookScan(LogbookDatabase &database, const AlarmSettings &alarms);

    struct NewCapture
    {
        QString path;
        QString fingerprint; // empty when the file could not be read
        bool radioLog = false;
    };

    // The kind a radio log is kept under in the logbook.
    static QString radioLogKind();

    // The .dtlog files and radio logs in `paths` (folders, not descended
    // into, or files) not yet in the logbook.
    std::vector<NewCapture> newCaptures(const QStringList &paths) const;
    // `skipped`: captures still being written, left for a later scan.
    Outcome scan(const QStringList &paths, const Progress &progress = {}, const QStringList &skipped = {});

private:
    // The captures scanned before the one just added, that it runs on into,
    // read again to join the flight; false when the logbook failed.
    bool rejoinFollowing(const QString &fingerprint, qint64 startUtcMs, std::optional<FlightCarry> carry,
                         Outcome &outcome);

    LogbookDatabase &m_database;
    AlarmSettings m_alarms;
};
