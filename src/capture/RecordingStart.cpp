/*
 * Takes the first start time available, from the most to the least explicit source, and lets a
 * lone time of day replace only the clock part.
 */
#include "RecordingStart.h"

#include "CaptureReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

qint64 RecordingStart::utcMs(const CaptureReader &reader, const QString &path)
{
    if (!reader.isRaw())
        return reader.startUtcMs();
    const RawTiming &given = reader.rawTiming();
    if (given.start.isValid() && given.startHasDate)
        return given.start.toMSecsSinceEpoch();
    qint64 startMs = reader.rawPace().startUtcMs;
    if (startMs < 0) {
        const QDateTime modified = QFileInfo(path).lastModified();
        startMs = modified.isValid() ? modified.toMSecsSinceEpoch() - reader.summary().durationMs : 0;
    }
    if (!given.start.isValid())
        return startMs;
    // The day is read in the given time's zone: 23:30 UTC is already tomorrow two hours east.
    const QDate day = QDateTime::fromMSecsSinceEpoch(startMs, given.start.timeZone()).date();
    return QDateTime(day, given.start.time(), given.start.timeZone()).toMSecsSinceEpoch();
}
