#include "OutputFile.h"

#include "TemplateOutputWriter.h"
#include "base/PrintableText.h"
#include "base/SystemMessage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// Writes the bytes, going on after a short write until all are written or
// the file refuses; returns the bytes written and, when fewer than all, the
// errno that stopped them.
qint64 writeAll(int fd, const char *data, qint64 size, int *errorCode)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        *errorCode = n < 0 ? errno : ENOSPC; // nothing taken at all: the device is full
        break;
    }
    return written;
}

qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// A name or a system's text in a log line, its control characters escaped.
QString shown(const QString &text)
{
    return PrintableText::escaped(text);
}

// telemetry.csv -> telemetry_2026-12-15_17-45-01.csv, with a counter when taken.
QString keptName(const QString &fileName, const QDateTime &stampTime)
{
    const QFileInfo info(fileName);
    const QString stamp = stampTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_') + stamp;
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

} // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile()
{
    close();
}

// The old file's own connection: its start when this object opened it,
// otherwise the file's last write, which fell within it.
QDateTime OutputFile::keptStamp(const QString &fileName, const QDateTime &now) const
{
    if (isSameFile(fileName) && m_startedAt.isValid())
        return m_startedAt;
    const QDateTime modified = QFileInfo(fileName).lastModified();
    if (!modified.isValid())
        return now;
    return now.timeSpec() == Qt::UTC ? modified.toUTC() : modified.toLocalTime();
}

QStringList OutputFile::start(const QString &fileName, const QDateTime &now)
{
    const QDateTime stamp = keptStamp(fileName, now);
    close();
    m_startedAt = now;
    m_state = {};
    if (fileName.isEmpty())
        return {};

    QStringList log;
    const QFileInfo existing(fileName);
    if (existing.isFile() && existing.size() > 0) {
        const QString kept = keptName(fileName, stamp);
        QFile old(fileName);
        if (!old.rename(kept)) {
            log << QStringLiteral("не удалось сохранить прежний файл телеметрии ") + shown(fileName) +
                       QStringLiteral(": ") + shown(old.errorString()) +
                       QStringLiteral(". Файл не удалён; в этом подключении запись в файл не ведётся");
            m_state.startFailure = QStringLiteral("не удалось сохранить прежний файл ") + fileName +
                                   QStringLiteral(" (") + old.errorString() + QLatin1Char(')');
            return log;
        }
        log << QStringLiteral("прежний файл телеметрии сохранён как ") + shown(kept);
    }

    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        log << QStringLiteral("не удалось создать файл телеметрии ") + shown(fileName) + QStringLiteral(": ") +
                   shown(file->errorString());
        m_state.startFailure = QStringLiteral("не удалось создать файл ") + fileName + QStringLiteral(" (") +
                               file->errorString() + QLatin1Char(')');
        return log;
    }
    m_file = std::move(file);
    return log;
}

bool OutputFile::startOn(int descriptor)
{
    close();
    m_state = {};
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        m_state.startFailure = file->errorString();
        return false;
    }
    m_file = std::move(file);
    return true;
}

void OutputFile::close()
{
    if (m_file)
        writeHeld(monotonicMs());
    m_file.reset();
}

bool OutputFile::isOpen() const
{
    return m_file != nullptr;
}

QString OutputFile::fileName() const
{
    return m_file ? m_file->fileName() : QString();
}

QString OutputFile::append(const QString &text)
{
    return append(text, monotonicMs());
}

QString OutputFile::append(const QString &text, qint64 nowMs)
{
    if (!m_file)
        return {};
    if (m_state.failing && nowMs - m_state.lastTryMs < RetryIntervalMs) {
        countMissed();
        return {};
    }
    if (m_buffered && !m_state.failing) {
        const qsizetype at = qsizetype(m_buffer.size());
        const qsizetype size = text.size() * 2;
        if (m_buffer.capacity() == 0)
            m_buffer.reserve(size_t(BufferLimitBytes + size));
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            // Appended as they are, without zeroing the room first.
            const auto *bytes = reinterpret_cast<const char *>(text.utf16());
            m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        } else {
            m_buffer.resize(size_t(at + size));
            qToLittleEndian<quint16>(text.utf16(), text.size(), m_buffer.data() + at);
        }
        m_textEnds.push_back(at + size);
        return qint64(m_buffer.size()) >= BufferLimitBytes ? writeHeld(nowMs) : QString();
    }
    int errorCode = 0;
    const qint64 bytes = TemplateOutputWriter::write(m_file->handle(), text, &errorCode);
    return bytes == text.size() * 2 ? written(1, bytes) : failed(errorCode, nowMs);
}

void OutputFile::setBuffered(bool buffered)
{
    if (!buffered && m_file)
        writeHeld(monotonicMs());
    m_buffered = buffered;
}

QString OutputFile::flush(qint64 nowMs)
{
    return m_file ? writeHeld(nowMs) : QString();
}

QString OutputFile::flush()
{
    return flush(monotonicMs());
}

// Held texts are only gathered while writing works, so this runs outside a
// failure streak; the texts past the last one the file took whole are missed.
QString OutputFile::writeHeld(qint64 nowMs)
{
    if (m_buffer.empty())
        return {};
    int errorCode = 0;
    const qint64 size = qint64(m_buffer.size());
    const qint64 bytes = writeAll(m_file->handle(), m_buffer.data(), size, &errorCode);
    qint64 whole = 0;
    qint64 wholeBytes = 0;
    for (const qsizetype end : m_textEnds) {
        if (end > bytes)
            break;
        ++whole;
        wholeBytes = end;
    }
    const qint64 held = qint64(m_textEnds.size());
    m_buffer.clear();
    m_textEnds.clear();
    if (bytes == size)
        return written(held, bytes);
    written(whole, wholeBytes);
    return failed(errorCode, nowMs, held - whole);
}

QString OutputFile::written(qint64 texts, qint64 bytes)
{
    m_state.recordsWritten += texts;
    m_state.fileSize += bytes;
    if (!m_state.failing)
        return {};
    const qint64 missed = m_state.missedInStreak;
    m_state.failing = false;
    m_state.failureReason.clear();
    m_state.missedInStreak = 0;
    return QStringLiteral("запись возобновлена, пропущено %1 записей").arg(missed);
}

QString OutputFile::failed(int errorCode, qint64 nowMs, qint64 missed)
{
    cutBack();
    countMissed(missed);
    m_state.lastTryMs = nowMs;
    // The system's own text: QFile says "Unknown error" for a short write,
    // which is how a full disk usually shows.
    m_state.failureReason = SystemMessage::text(errorCode);
    if (m_state.failing)
        return {};
    m_state.failing = true;
    return QStringLiteral("ошибка записи в файл телеметрии ") + shown(m_file->fileName()) + QStringLiteral(": ") +
           m_state.failureReason;
}

void OutputFile::countMissed(qint64 texts)
{
    m_state.missedInStreak += texts;
    m_state.missedTotal += texts;
}

// A short write leaves the start of a text behind, which the next text would
// glue onto; the file goes back to the end of its last whole text.
void OutputFile::cutBack()
{
    const int fd = m_file->handle();
    // A device or pipe cannot be cut, and has nothing kept to cut either.
    [[maybe_unused]] const int cut = ::ftruncate(fd, m_state.fileSize);
    // Without this the next write would land past the end, after a hole.
    ::lseek(fd, m_state.fileSize, SEEK_SET);
}

bool OutputFile::isSameFile(const QString &path) const
{
    if (!m_file)
        return false;
#if defined(Q_OS_UNIX)
    struct stat open
    {
    };
    struct stat named
    {
    };
    if (::fstat(m_file->handle(), &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
#else
    return QFileInfo(path).canonicalFilePath() == QFileInfo(m_file->fileName()).canonicalFilePath();
#endif
}
