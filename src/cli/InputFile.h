#pragma once

#include "capture/CaptureReader.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

// The recording a command reads, refused with a message naming the file (and
// the byte offset) when it is missing, a folder, unreadable, of neither
// format, or damaged beyond what `allowed` takes; times going back are only
// warned about. "-" is standard input; a FIFO or a device is read to its end
// like it. The format is told by the content: the capture's signature, else
// the frames of raw telemetry; a name in .bin is raw bytes whatever they
// hold, as before. A radio's CSV log (RadioLog) is read as the capture it
// stands for.
class InputFile
{
public:
    enum class Damage {
        None,
        CutRecords, // whole header, records up to the damage
        Any         // a cut header too
    };
    // How far the frames of raw bytes are looked for.
    static constexpr qsizetype SniffBytes = 64 * 1024;

    // Null with `error` set when the file cannot be used.
    static std::unique_ptr<CaptureReader> open(const QString &path, QString *error,
                                               Damage allowed = Damage::None, const RawTiming &timing = {});
    // The reader's warnings besides the damage, to standard error.
    static void printWarnings(const CaptureReader &reader);
    // The name in messages: "стандартный ввод" for "-".
    static QString displayName(const QString &path);
    // What names the recording to the export: its file, /dev/stdin for "-".
    static QString sourcePath(const QString &path);
    // D-series frames (0x7E, then a link or a hub frame's type) in `head`.
    static bool looksRaw(QByteArrayView head);

private:
    static std::unique_ptr<CaptureReader> read(const QString &path, QString *error, const RawTiming &timing);
    // A radio log on a stream, read to its end after its head.
    static std::unique_ptr<CaptureReader> radioLogStream(const QString &path, QByteArray head, QFile &stream,
                                                         QString *error);
    // The stream opened, its first SniffBytes (fewer at its end) read into `head`.
    static std::unique_ptr<QFile> openStream(const QString &path, QByteArray *head, QString *error);
    static bool peek(const QString &path, QByteArray *head, QString *error);
    // Raw, Detect, or false with `error` set: neither a capture nor raw bytes.
    static bool formatOf(const QString &path, QByteArrayView head, CaptureReader::Format *format,
                         QString *error);
};
