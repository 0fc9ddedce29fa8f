/*
 * Brings files into the logbook one at a time. scan() takes the files newCaptures() finds unknown,
 * in file name order, decodes each with the flight still under way before it, and stores the
 * result through addCapture(). That order matters because a capture can only carry on a flight
 * already stored. When a capture hands a flight on, rejoinFollowing() reads again the stored
 * captures that continue it. A database failure ends the scan, while an unreadable file is only
 * listed as bad.
 */
#include "LogbookScan.h"

#include "CaptureFingerprint.h"
#include "LogbookDatabase.h"
#include "capture/CaptureReader.h"
#include "logbook/CaptureFlights.h"
#include "radiolog/RecordingFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

LogbookScan::LogbookScan(LogbookDatabase &database, const AlarmSettings &alarms)
    : m_database(database), m_alarms(alarms)
{
}

namespace {

bool isCaptureName(const QString &path)
{
    return path.endsWith(QLatin1String(".dtlog"));
}

// A radio log ends its flights: the next file is never its reconnect.
void closeCarried(CaptureFlights &found)
{
    // With carryOut emptied, the open flight is stored as a finished one and scan() has nothing to
    // rejoin.
    if (found.carryOut) {
        found.flights.push_back(found.carryOut->flight);
        found.carryOut.reset();
    }
}

} // namespace

QString LogbookScan::radioLogKind()
{
    return QStringLiteral("radiolog");
}

std::vector<LogbookScan::NewCapture> LogbookScan::newCaptures(const QStringList &paths) const
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                const QString file = dir.absoluteFilePath(name);
                if (isCaptureName(file) || RecordingFile::isRadioLog(file))
                    files.append(file);
            }
        } else if (info.isFile()) {
            // A file named directly is taken whatever its name or content; if it is no radio log,
            // scan() reads it as a capture.
            files.append(info.absoluteFilePath());
        }
    }
    // Compares names without folders, so b/01.dtlog comes before a/02.dtlog and captures from
    // several folders still follow one another.
    std::sort(files.begin(), files.end(),
              [](const QString &a, const QString &b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    files.removeDuplicates();
    std::vector<NewCapture> fresh;
    for (const QString &file : files) {
        const QString fingerprint = CaptureFingerprint::of(file);
        // A file without a fingerprint is kept, so that scan() can report it instead of losing it
        // silently.
        if (fingerprint.isEmpty() || !m_database.knowsFingerprint(fingerprint))
            fresh.push_back({file, fingerprint, !isCaptureName(file) && RecordingFile::isRadioLog(file)});
    }
    return fresh;
}

// A capture copied in late, after the one it runs on into was scanned.
bool LogbookScan::rejoinFollowing(const QString &fingerprint, qint64 startUtcMs, std::optional<FlightCarry> carry,
                                  Outcome &outcome)
{
    // Joining can merge flights, so the difference added at the end may be negative: 12 before and
    // 11 after gives -1.
    const int before = m_database.flightCount();
    QString carriedFrom = fingerprint;
    qint64 startedAfter = startUtcMs;
    while (carry) {
        // startedAfter moves on to each capture joined, so the search only goes forward and the
        // loop ends.
        const std::optional<LogbookDatabase::Capture> next =
            m_database.captureFollowing(carry->lastActiveUtcMs, startedAfter);
        // A capture changed since is read again by its own scan.
        if (!next || CaptureFingerprint::of(next->path) != next->fingerprint)
            break;
        CaptureReader reader(next->path);
        const CaptureFlights found = CaptureFlights::of(reader, m_alarms, carry);
        if (!found.readable)
            break;
        if (!m_database.addCapture(next->path, next->fingerprint, found, m_database.captureId(carriedFrom)))
            return false;
        carriedFrom = next->fingerprint;
        startedAfter = next->startUtcMs;
        carry = found.carryOut;
    }
    outcome.flights += m_database.flightCount() - before;
    return true;
}

LogbookScan::Outcome LogbookScan::scan(const QStringList &paths, const Progress &progress,
                                       const QStringList &skipped)
{
    Outcome outcome;
    std::vector<NewCapture> files = newCaptures(paths);
    for (const QString &file : skipped) {
        // newCaptures() yields absolute paths, so the skipped ones must be made absolute to match.
        const QString path = QFileInfo(file).absoluteFilePath();
        std::erase_if(files, [&path](const NewCapture &c) { return c.path == path; });
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString &file = files[i].path;
        const QString &fingerprint = files[i].fingerprint;
        const bool radioLog = files[i].radioLog;
        if (progress && !progress(int(i), int(files.size()), file)) {
            outcome.stopped = true;
            break;
        }
        const std::unique_ptr<CaptureReader> reader =
            radioLog ? RecordingFile::open(file) : std::make_unique<CaptureReader>(file);
        qint64 carriedFrom = 0;
        const std::optional<FlightCarry> carry = reader->isValid() && !radioLog
                                                     ? m_database.carryBefore(reader->startUtcMs(), &carriedFrom)
                                                     : std::nullopt;
        CaptureFlights found = CaptureFlights::of(*reader, m_alarms, carry);
        if (radioLog)
            closeCarried(found);
        // Without a fingerprint the file cannot be stored; it is reported and tried again at the
        // next scan.
        if (fingerprint.isEmpty()) {
            outcome.bad.append(found.problem.isEmpty() ? file : found.problem);
            continue;
        }
        if (!m_database.addCapture(file, fingerprint, found, carriedFrom,
                                   radioLog ? radioLogKind() : QStringLiteral("dtlog"))) {
            outcome.error = m_database.errorText();
            break;
        }
        ++outcome.newCaptures;
        // A flight that was carried in has been counted with the capture that handed it on. Three
        // found, one of them carried in, and one handed on give 3 - 1 + 1 = 3.
        outcome.flights += int(found.flights.size()) - (found.endsCarried ? 1 : 0) + (found.carryOut ? 1 : 0);
        if (!found.readable)
            outcome.bad.append(found.problem);
        // Must follow addCapture(), since the rejoining looks up this capture's id by its
        // fingerprint.
        if (found.carryOut && !rejoinFollowing(fingerprint, reader->startUtcMs(), found.carryOut, outcome)) {
            outcome.error = m_database.errorText();
            break;
        }
    }
    // The closing call has done equal to total and an empty path, and its answer is ignored. It
    // also comes after a database error, but not after a stop.
    if (progress && !outcome.stopped)
        progress(int(files.size()), int(files.size()), QString());
    return outcome;
}
