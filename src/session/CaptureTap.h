#pragma once

#include "capture/CaptureWriter.h"
#include "serial/ReaderTap.h"

#include <QMutex>
#include <QString>

// Writes every read of one connection into a new capture in `folder`, on the
// reader's thread. A connection that received nothing leaves no capture.
class CaptureTap : public ReaderTap
{
public:
    explicit CaptureTap(const QString &folder) : m_folder(folder) {}

    QString started(const QString &portName, qint64 monotonicMs) override;
    QString received(QByteArrayView bytes, qint64 monotonicMs) override;
    QString idle(qint64 monotonicMs) override;
    QString finished() override;

    const CaptureWriter &writer() const { return m_writer; }
    // The capture's path once created, for any thread; empty before, and
    // again once a capture of nothing is removed.
    QString fileName() const;

private:
    const QString m_folder;
    CaptureWriter m_writer;
    mutable QMutex m_nameLock;
    QString m_fileName;
};
