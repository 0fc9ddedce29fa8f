/*
 * Passes the reader's events to a capture writer, each call returning a text for the caller, empty
 * when there is nothing to tell.
 */
#include "CaptureTap.h"

#include <QDateTime>
#include <QDir>

QString CaptureTap::started(const QString &portName, qint64 monotonicMs)
{
    QDir().mkpath(m_folder);
    if (!m_writer.create(m_folder, portName, QDateTime::currentDateTime(), monotonicMs))
        return m_writer.failureText();
    {
        // Only the copied name is shared between threads, so the lock covers this copy and not the
        // file work.
        const QMutexLocker lock(&m_nameLock);
        m_fileName = m_writer.fileName();
    }
    return QStringLiteral("захват подключения пишется в ") + m_writer.fileName();
}

QString CaptureTap::received(QByteArrayView bytes, qint64 monotonicMs)
{
    // Without an open capture the bytes are skipped silently.
    return m_writer.isOpen() ? m_writer.append(bytes, monotonicMs) : QString();
}

QString CaptureTap::idle(qint64 monotonicMs)
{
    return m_writer.isOpen() ? m_writer.flushIfDue(monotonicMs) : QString();
}

QString CaptureTap::finished()
{
    return m_writer.isOpen() ? m_writer.close() : QString();
}

QString CaptureTap::fileName() const
{
    const QMutexLocker lock(&m_nameLock);
    return m_fileName;
}
