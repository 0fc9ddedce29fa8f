/*
 * Turns the name a command was given into a CaptureReader, or into null with an error text. read()
 * takes one of two ways: a regular file is sniffed by peek() and opened again by its path, while a
 * stream, which cannot be read twice, is sniffed by openStream() and has its head put back in
 * front. On both, a radio log is looked for before formatOf() picks the reader's format. open()
 * wraps this with the checks for folders, validity and damage.
 */
#include "InputFile.h"

#include "CliMessage.h"
#include "PrefixedStream.h"
#include "capture/CaptureFormat.h"
#include "radiolog/RadioLog.h"
#include "radiolog/RecordingFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr char FrameStart = '\x7E';
constexpr char LinkFrame = '\xFE';
constexpr char HubFrame = '\xFD';

// Only the bare dash counts; a file of that name can still be given as "./-".
bool isStandardInput(const QString &path)
{
    return path == QLatin1String("-");
}

bool isRadioLog(const QString &path, QByteArrayView head)
{
    return !path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) && RadioLog::looksLike(head);
}

QString openFailure(const QString &name, const QFile &file)
{
    return QStringLiteral("не удалось открыть файл захвата ") + name + QStringLiteral(": ") + file.errorString();
}

} // namespace

QString InputFile::displayName(const QString &path)
{
    return isStandardInput(path) ? QStringLiteral("стандартный ввод") : path;
}

QString InputFile::sourcePath(const QString &path)
{
    return isStandardInput(path) ? QStringLiteral("/dev/stdin") : path;
}

bool InputFile::looksRaw(QByteArrayView head)
{
    // A 0x7E in the last place has no next byte to judge by, so the bound ends the search there.
    // The search goes on one byte further, not two: in 7E 7E FE the first pair fails and the
    // second one matches.
    for (qsizetype i = head.indexOf(FrameStart); i >= 0 && i + 1 < head.size(); i = head.indexOf(FrameStart, i + 1)) {
        if (head[i + 1] == LinkFrame || head[i + 1] == HubFrame)
            return true;
    }
    return false;
}

bool InputFile::formatOf(const QString &path, QByteArrayView head, CaptureReader::Format *format, QString *error)
{
    // An empty head also counts as a beginning of the signature, so an empty file passes with
    // Detect and is left to the reader to judge.
    const QByteArrayView magic(CaptureFormat::Magic, CaptureFormat::MagicSize);
    *format = CaptureReader::Format::Detect;
    // A capture, one cut inside its signature, and a .bin the reader sorts out itself.
    if (head.startsWith(magic) || (head.size() < magic.size() && magic.startsWith(head)) ||
        path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        return true;
    if (looksRaw(head)) {
        *format = CaptureReader::Format::Raw;
        return true;
    }
    *error = displayName(path) +
             QStringLiteral(", смещение 0: нет сигнатуры файла захвата .dtlog, и в начале нет кадров "
                            "телеметрии (сырые байты начинаются с 0x7E 0xFE или 0x7E 0xFD)");
    return false;
}

// The QFile closes on return, and the reader later opens the path anew from its first byte.
bool InputFile::peek(const QString &path, QByteArray *head, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = openFailure(path, file);
        return false;
    }
    *head = file.read(SniffBytes);
    return true;
}

std::unique_ptr<QFile> InputFile::openStream(const QString &path, QByteArray *head, QString *error)
{
    auto file = std::make_unique<QFile>(isStandardInput(path) ? QString() : path);
    // QFile does not close a descriptor it was handed this way, so standard input stays open after
    // the object is gone.
    const bool opened =
        isStandardInput(path) ? file->open(STDIN_FILENO, QIODevice::ReadOnly) : file->open(QIODevice::ReadOnly);
    if (!opened) {
        *error = openFailure(displayName(path), *file);
        return nullptr;
    }
    // A pipe gives what has come so far; the head is read up to its size or the stream's end.
    head->reserve(SniffBytes);
    // One read of a pipe may bring only a few bytes, and judging by those could miss the signature
    // or the first frame.
    while (head->size() < SniffBytes) {
        const QByteArray more = file->read(SniffBytes - head->size());
        if (more.isEmpty())
            break;
        head->append(more);
    }
    // An empty read ends the loop at the stream's end and on an error alike; only this test tells
    // them apart.
    if (file->error() != QFileDevice::NoError) {
        *error = QStringLiteral("не удалось прочитать файл захвата ") + displayName(path) + QStringLiteral(": ") +
                 file->errorString();
        return nullptr;
    }
    return file;
}

std::unique_ptr<CaptureReader> InputFile::radioLogStream(const QString &path, QByteArray head, QFile &stream,
                                                        QString *error)
{
    // The log is held whole in memory, so the loop stops once the limit is passed. The buffer may
    // exceed it by at most one chunk, and that excess is how the test below knows the log is too
    // large.
    while (head.size() <= RecordingFile::MaxRadioLogBytes) {
        const QByteArray more = stream.read(SniffBytes);
        if (more.isEmpty())
            break;
        head.append(more);
    }
    // A read error takes precedence over the size in the message.
    if (stream.error() != QFileDevice::NoError || head.size() > RecordingFile::MaxRadioLogBytes) {
        *error = QStringLiteral("не удалось прочитать журнал пульта ") + displayName(path) + QStringLiteral(": ") +
                 (stream.error() != QFileDevice::NoError ? stream.errorString() : QStringLiteral("слишком большой"));
        return nullptr;
    }
    // A stream has no file time: a log without a clock ends now.
    return RecordingFile::fromRadioLog(head, displayName(path), QDateTime::currentMSecsSinceEpoch());
}

std::unique_ptr<CaptureReader> InputFile::read(const QString &path, QString *error, const RawTiming &timing)
{
    CaptureReader::Format format = CaptureReader::Format::Detect;
    const QFileInfo info(path);
    // A missing path comes this way too, but skips peek() and formatOf(); open() then asks the
    // reader itself whether it is valid. A FIFO or a device exists without being a regular file
    // and goes on to the stream part.
    if (!isStandardInput(path) && (info.isFile() || !info.exists())) {
        QByteArray head;
        if (info.exists() && !peek(path, &head, error))
            return nullptr;
        if (isRadioLog(path, head))
            return RecordingFile::open(path);
        if (info.exists() && !formatOf(path, head, &format, error))
            return nullptr;
        return std::make_unique<CaptureReader>(path, format, timing);
    }
    // A stream is told by its head and then read on, never held whole.
    QByteArray head;
    std::unique_ptr<QFile> stream = openStream(path, &head, error);
    // The stream is tested first because openStream() returns null on failure, with the error
    // already set; the next condition passes that null on.
    if (stream && isRadioLog(path, head))
        return radioLogStream(path, std::move(head), *stream, error);
    if (!stream || !formatOf(path, head, &format, error))
        return nullptr;
    // PrefixedStream takes over the bytes already read along with the open stream, so the reader
    // still starts at the first byte.
    return std::make_unique<CaptureReader>(std::make_unique<PrefixedStream>(std::move(head), std::move(stream)),
                                           displayName(path), format, timing);
}

std::unique_ptr<CaptureReader> InputFile::open(const QString &path, QString *error, Damage allowed,
                                               const RawTiming &timing)
{
    const QFileInfo info(path);
    if (!isStandardInput(path) && info.isDir()) {
        *error = path + QStringLiteral(": это каталог, а не файл записи");
        return nullptr;
    }
    std::unique_ptr<CaptureReader> reader = read(path, error, timing);
    if (!reader)
        return nullptr;
    if (!reader->isValid()) {
        *error = reader->errorText();
        return nullptr;
    }
    // Accepted damage is not reported here: the reader is returned with it, and the caller has to
    // look at damageOffset(). With Damage::None, an offset of 0 or more is refused.
    const bool taken = allowed == Damage::Any || (allowed == Damage::CutRecords && reader->isCutInRecords());
    if (!taken && reader->damageOffset() >= 0) {
        *error = reader->damageText();
        return nullptr;
    }
    return reader;
}

void InputFile::printWarnings(const CaptureReader &reader)
{
    for (const QString &warning : reader.warnings()) {
        // The damage text can be among the warnings, and a caller that prints it on its own would
        // otherwise show it twice.
        if (warning != reader.damageText())
            CliMessage::error(warning);
    }
}
