/*
 * Joins a saved head and the device it came from into one read-only sequential stream, using up
 * the head before the device is read.
 */
#include "PrefixedStream.h"

#include <algorithm>
#include <cstring>

PrefixedStream::PrefixedStream(QByteArray head, std::unique_ptr<QIODevice> rest)
    : m_head(std::move(head)), m_rest(std::move(rest))
{
    open(QIODevice::ReadOnly);
}

qint64 PrefixedStream::bytesAvailable() const
{
    return (m_head.size() - m_headUsed) + m_rest->bytesAvailable() + QIODevice::bytesAvailable();
}

qint64 PrefixedStream::readData(char *data, qint64 maxSize)
{
    // A read does not span both parts: with 3 head bytes left, a request for 10 returns 3.
    if (m_headUsed < m_head.size()) {
        const qint64 taken = std::min<qint64>(maxSize, m_head.size() - m_headUsed);
        std::memcpy(data, m_head.constData() + m_headUsed, size_t(taken));
        m_headUsed += qsizetype(taken);
        return taken;
    }
    // A blocking read, as the stream's own: its end is a read of 0.
    return m_rest->read(data, maxSize);
}
