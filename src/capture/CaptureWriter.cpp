#include "CaptureWriter.h"

#include "CaptureFormat.h"
#include "base/SystemMessage.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A new file, or a device (/dev/null, a pipe) that cannot be overwritten
// anyway. Returns the descriptor or -errno; `created` tells a new file.
int createNew(const QString &path, bool *created)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    *created = fd >= 0;
    if (fd >= 0 || errno != EEXIST)
        return fd >= 0 ? fd : -errno;
    struct stat existing
    {
    };
    if (::stat(name.constData(), &existing) != 0 || S_ISREG(existing.st_mode) || S_ISDIR(existing.st_mode))
        return -EEXIST;
    const int device = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    return device >= 0 ? device : -errno;
}

// Writes all of `bytes`; returns 0 or the errno that stopped it, with
// `done` the bytes that went.
int writeAll(int fd, const QByteArray &bytes, qint64 &done)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    done = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        p += n;
        left -= n;
        done += n;
    }
    return 0;
}

} // namespace

CaptureWriter::~CaptureWriter()
{
    close();
}

QString CaptureWriter::fileNameFor(const QString &folder, const QDateTime &start, int counter)
{
    QString name = QStringLiteral("telemetry_") + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    if (counter > 1)
        name += QLatin1Char('_') + QString::number(counter);
    return QDir(folder).filePath(name + QStringLiteral(".dtlog"));
}

bool CaptureWriter::create(const QString &folder, const QString &portName, const QDateTime &start,
                           qint64 startMonotonicMs)
{
    close();
    // A bound, so a folder that refuses every name oddly cannot spin forever.
    constexpr int MaxCounter = 10000;
    int result = -EEXIST;
    bool created = false;
    QString path;
    for (int counter = 1; result == -EEXIST && counter <= MaxCounter; ++counter) {
        path = fileNameFor(folder, start, counter);
        result = createNew(path, &created);
    }
    if (result < 0) {
        m_fileName = path;
        m_failureText = QStringLiteral("не удалось создать файл захвата ") + path + QStringLiteral(": ") +
                        SystemMessage::text(-result);
        return false;
    }
    startFile(result, path, portName, start.toMSecsSinceEpoch(), startMonotonicMs);
    m_created = created;
    return true;
}

bool CaptureWriter::open(const QString &path, const QString &portName, qint64 startUtcMs,
                         qint64 startMonotonicMs)
{
    close();
    bool created = false;
    const int result = createNew(path, &created);
    if (result < 0) {
        m_fileName = path;
        m_failureText = QStringLiteral("не удалось создать файл захвата ") + path + QStringLiteral(": ") +
                        SystemMessage::text(-result);
        return false;
    }
    startFile(result, path, portName, startUtcMs, startMonotonicMs);
    m_created = created;
    return true;
}

void CaptureWriter::startFile(int fd, const QString &path, const QString &portName, qint64 startUtcMs,
                              qint64 startMonotonicMs)
{
    m_fd = fd;
    m_fileName = path;
    m_failed = false;
    m_failureText.clear();
    m_bytesWritten = 0;
    m_reads = 0;
    m_missedInStreak = 0;
    m_lastTryMs = startMonotonicMs;
    m_lastRecordMs = startMonotonicMs;
    m_lastFlushMs = startMonotonicMs;

    // The header waits in the buffer with the first records: one write.
    const QByteArray port = portName.toUtf8();
    m_buffer.clear();
    m_buffer.reserve(FlushBytes + 1024);
    m_buffer.append(CaptureFormat::Magic, CaptureFormat::MagicSize);
    m_buffer.append(char(CaptureFormat::Version));
    char start[CaptureFormat::StartTimeSize];
    qToLittleEndian<qint64>(startUtcMs, start);
    m_buffer.append(start, sizeof start);
    CaptureFormat::appendVarint(m_buffer, quint64(port.size()));
    m_buffer.append(port);
}

QString CaptureWriter::append(QByteArrayView bytes, qint64 monotonicMs)
{
    if (m_fd < 0)
        return {};
    if (m_failed && !retryDue(monotonicMs)) {
        if (!bytes.isEmpty())
            ++m_missedInStreak;
        return {};
    }
    if (!bytes.isEmpty()) {
        // Unsigned, so that any pair of stamps has a defined difference.
        encode(bytes, qint64(quint64(monotonicMs) - quint64(m_lastRecordMs)));
        m_lastRecordMs = monotonicMs;
        ++m_reads;
    }
    return m_failed ? flush(monotonicMs) : flushIfDue(monotonicMs);
}

bool CaptureWriter::retryDue(qint64 monotonicMs) const
{
    const qint64 sinceTry = qint64(quint64(monotonicMs) - quint64(m_lastTryMs));
    return sinceTry >= RetryIntervalMs || sinceTry < 0;
}

void CaptureWriter::encode(QByteArrayView bytes, qint64 deltaMs)
{
    const quint64 length = quint64(bytes.size());
    const bool shortDelta = deltaMs >= 0 && deltaMs < CaptureFormat::DeltaFollows;
    const bool shortLength = length < 16;
    const unsigned high = shortDelta ? unsigned(deltaMs) : CaptureFormat::DeltaFollows;
    const unsigned low = shortLength ? unsigned(length) : CaptureFormat::LengthFollows;
    // The head is put together aside, then the record goes in with one resize:
    // this runs on every read of the port.
    char head[1 + 2 * CaptureFormat::MaxVarintSize];
    int headSize = 0;
    head[headSize++] = char(high << 4 | low);
    if (!shortDelta)
        headSize += CaptureFormat::putVarint(head + headSize, CaptureFormat::zigzag(deltaMs));
    if (!shortLength)
        headSize += CaptureFormat::putVarint(head + headSize, length);
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + headSize + bytes.size());
    char *out = m_buffer.data() + at;
    std::memcpy(out, head, size_t(headSize));
    std::memcpy(out + headSize, bytes.data(), size_t(bytes.size()));
}

QString CaptureWriter::flushIfDue(qint64 monotonicMs)
{
    if (m_fd < 0)
        return {};
    if (m_failed)
        return retryDue(monotonicMs) ? flush(monotonicMs) : QString();
    const qint64 sinceFlush = qint64(quint64(monotonicMs) - quint64(m_lastFlushMs));
    // A clock stepping back would otherwise hold everything until close.
    if (sinceFlush >= FlushIntervalMs || sinceFlush < 0 || m_buffer.size() >= FlushBytes)
        return flush(monotonicMs);
    return {};
}

// What a failed write left is kept and written first on the next try, so a
// record cut by a full disk is completed once there is room again.
QString CaptureWriter::flush(qint64 monotonicMs)
{
    m_lastFlushMs = monotonicMs;
    if (m_failed)
        m_lastTryMs = monotonicMs;
    if (m_buffer.isEmpty())
        return m_failed ? resumed() : QString();
    qint64 done = 0;
    const int error = writeAll(m_fd, m_buffer, done);
    m_bytesWritten += done;
    if (!error) {
        // Emptied, not released: the next second's reads go into the same room.
        m_buffer.truncate(0);
        return m_failed ? resumed() : QString();
    }
    m_buffer.remove(0, qsizetype(done));
    if (m_failed)
        return {};
    m_lastTryMs = monotonicMs;
    return fail(QStringLiteral("ошибка записи захвата "), error);
}

QString CaptureWriter::resumed()
{
    const qint64 missed = m_missedInStreak;
    m_failed = false;
    m_failureText.clear();
    m_missedInStreak = 0;
    return QStringLiteral("запись захвата ") + m_fileName +
           QStringLiteral(" возобновлена, пропущено чтений: %1").arg(missed);
}

QString CaptureWriter::close()
{
    if (m_fd < 0)
        return {};
    // A failing file gets one last try, which says nothing when it fails again.
    QString line = flush(m_lastFlushMs);
    const int closed = ::close(m_fd);
    const int error = errno;
    m_fd = -1;
    m_buffer.clear();
    m_buffer.squeeze();
    // Some file systems report a lost write only at close.
    if (closed != 0 && error != EINTR && !m_failed)
        line = fail(QStringLiteral("ошибка записи захвата "), error);
    return line;
}

bool CaptureWriter::discard()
{
    if (m_fd < 0)
        return false;
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_buffer.squeeze();
    return m_created && ::unlink(QFile::encodeName(m_fileName).constData()) == 0;
}

QString CaptureWriter::fail(const QString &what, int errorCode)
{
    m_failed = true;
    m_missedInStreak = 0;
    m_failureText = what + m_fileName + QStringLiteral(": ") + SystemMessage::text(errorCode);
    return m_failureText;
}
