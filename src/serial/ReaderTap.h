#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Sees every read of a connection on the reader's own thread, before the
// hand-over: a capture of the raw bytes is written there, off the window's
// thread. Each call returns a log line, or an empty text.
class ReaderTap
{
public:
    virtual ~ReaderTap() = default;
    // The port is set up and reading starts.
    virtual QString started(const QString &portName, qint64 monotonicMs) = 0;
    virtual QString received(QByteArrayView bytes, qint64 monotonicMs) = 0;
    // A read that found nothing: a chance to flush.
    virtual QString idle(qint64 monotonicMs) = 0;
    // The reader ends.
    virtual QString finished() = 0;
};
