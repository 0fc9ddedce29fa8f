/*
 * Routes a path to the right reader. With the format left to detection, a file whose head looks
 * like a radio log is read whole, parsed and re-encoded as a capture held in memory; other paths
 * go straight to CaptureReader. Failures on the log route come back as refused readers that carry
 * a message.
 */
#include "RecordingFile.h"

#include "RadioLog.h"
#include "RadioLogCapture.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr qint64 HeadBytes = 4096;

QByteArray headOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(HeadBytes) : QByteArray();
}

} // namespace

bool RecordingFile::isRadioLog(const QString &path)
{
    // The suffix is tested first, so a .bin file in any letter case is ruled out without being
    // opened.
    return !path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) && RadioLog::looksLike(headOf(path));
}

std::unique_ptr<CaptureReader> RecordingFile::fromRadioLog(QByteArrayView content, const QString &name,
                                                           qint64 lastWrittenUtcMs)
{
    const RadioLog log = RadioLog::parse(content, name);
    if (!log.isValid())
        return CaptureReader::refused(name, log.errorText());
    if (log.rows().isEmpty())
        return CaptureReader::refused(name, name + QStringLiteral(": в журнале пульта нет ни одной строки данных"));
    // Needs at least one row, which the check above ensures. Rows running from 5000 to 65000 ms
    // span 60000 ms, so the start passed to encode is one minute before the last write.
    const qint64 lengthMs = log.rows().last().timeMs - log.rows().first().timeMs;
    auto reader = std::make_unique<CaptureReader>(RadioLogCapture::encode(log, lastWrittenUtcMs - lengthMs), name);
    reader->addWarnings(log.warnings());
    return reader;
}

std::unique_ptr<CaptureReader> RecordingFile::open(const QString &path, CaptureReader::Format format,
                                                   const RawTiming &timing)
{
    // An explicit format skips detection, even for a radio log. `timing` matters on this route
    // only.
    if (format != CaptureReader::Format::Detect || !isRadioLog(path))
        return std::make_unique<CaptureReader>(path, format, timing);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CaptureReader::refused(path, QStringLiteral("не удалось открыть журнал пульта ") + path +
                                                QStringLiteral(": ") + file.errorString());
    // Checked before readAll, so an oversized log is never loaded into memory.
    if (file.size() > MaxRadioLogBytes)
        return CaptureReader::refused(path, path + QStringLiteral(": журнал пульта больше %1 МБ")
                                                       .arg(MaxRadioLogBytes / (1024 * 1024)));
    const QByteArray content = file.readAll();
    return fromRadioLog(content, path, QFileInfo(path).lastModified().toMSecsSinceEpoch());
}
