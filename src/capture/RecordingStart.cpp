/*
 * Gives a capture's start from its header, or for raw bytes the file's modification time minus the
 * duration, 0 if that time is invalid.
 */
#include "RecordingStart.h"

#include "CaptureReader.h"

#include <QDateTime>
#include <QFileInfo>

qint64 RecordingStart::utcMs(const CaptureReader &reader, const QString &path)
{
    if (!reader.isRaw())
        return reader.startUtcMs();
    const QDateTime modified = QFileInfo(path).lastModified();
    return modified.isValid() ? modified.toMSecsSinceEpoch() - reader.summary().durationMs : 0;
}
