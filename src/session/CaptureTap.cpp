/*
 * Takes one capture through its life: started creates it, received and idle write and flush while
 * it is open, finished closes or removes it. Each passes back a text, its own or the writer's.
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
        // fileName() may run on another thread, so it reads this locked copy of the name instead
        // of asking the writer.
        const QMutexLocker lock(&m_nameLock);
        m_fileName = m_writer.fileName();
    }
    return QStringLiteral("захват подключения пишется в ") + m_writer.fileName();
}

QString CaptureTap::received(QByteArrayView bytes, qint64 monotonicMs)
{
    return m_writer.isOpen() ? m_writer.append(bytes, monotonicMs) : QString();
}

QString CaptureTap::idle(qint64 monotonicMs)
{
    return m_writer.isOpen() ? m_writer.flushIfDue(monotonicMs) : QString();
}

QString CaptureTap::finished()
{
    if (!m_writer.isOpen())
        return {};
    if (m_writer.readCount() > 0)
        return m_writer.close();
    // A port that gave nothing, as one tried in passing, leaves no file behind.
    const QString name = m_writer.fileName();
    // If the removal fails, m_fileName keeps the name, as the clearing below is skipped.
    if (!m_writer.discard())
        return {};
    {
        const QMutexLocker lock(&m_nameLock);
        m_fileName.clear();
    }
    return QStringLiteral("захват ") + name + QStringLiteral(" удалён: подключение ничего не получило");
}

QString CaptureTap::fileName() const
{
    const QMutexLocker lock(&m_nameLock);
    return m_fileName;
}
