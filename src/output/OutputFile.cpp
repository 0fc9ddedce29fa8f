#include "OutputFile.h"

#include "TemplateOutputWriter.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// telemetry.csv -> telemetry_2026-12-15_17-45-01.csv, with a counter when taken.
QString keptName(const QString &fileName, const QDateTime &now)
{
    const QFileInfo info(fileName);
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_') + stamp;
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

} // namespace

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;

QStringList OutputFile::start(const QString &fileName, const QDateTime &now)
{
    close();
    m_failureLogged = false;
    if (fileName.isEmpty())
        return {};

    QStringList log;
    const QFileInfo existing(fileName);
    if (existing.isFile() && existing.size() > 0) {
        const QString kept = keptName(fileName, now);
        QFile old(fileName);
        if (!old.rename(kept)) {
            log << QStringLiteral("не удалось сохранить прежний файл телеметрии ") + fileName +
                       QStringLiteral(": ") + old.errorString() +
                       QStringLiteral(". Файл не удалён; в этом подключении запись в файл не ведётся");
            return log;
        }
        log << QStringLiteral("прежний файл телеметрии сохранён как ") + kept;
    }

    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        log << QStringLiteral("не удалось создать файл телеметрии ") + fileName + QStringLiteral(": ") +
                   file->errorString();
        return log;
    }
    m_file = std::move(file);
    return log;
}

void OutputFile::close()
{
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
    if (!m_file)
        return {};
    QString reason;
    if (TemplateOutputWriter::write(*m_file, text, &reason) || m_failureLogged)
        return {};
    m_failureLogged = true;
    return QStringLiteral("ошибка записи в файл телеметрии ") + m_file->fileName() + QStringLiteral(": ") +
           reason;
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
