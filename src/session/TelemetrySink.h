#pragma once

#include "serial/HandOverTarget.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class TelemetryCore;

// What a source feeds, as the session offers it to every source: the
// reader's hand-over, and for a recording the current core, the template and
// the decode of a read with its recorded stamp.
class TelemetrySink : public HandOverTarget
{
public:
    // The current core; a fresh core replaces it, so hold no reference across one.
    virtual TelemetryCore &core() = 0;
    virtual const QString &templateText() const = 0;
    virtual void decodeRecorded(QByteArrayView chunk, qint64 receivedMs) = 0;
    // The same while nobody watches byte by byte (a replay's seek).
    virtual void decodeRecordedQuietly(QByteArrayView chunk, qint64 receivedMs) = 0;
};
