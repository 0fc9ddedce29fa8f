#pragma once

#include "capture/CaptureReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Opens whatever the program replays: a capture, raw bytes, or a radio's CSV
// log, which is turned into the capture it stands for (RadioLogCapture) and
// read from memory. The reader is never null; one that could not be made
// says why in errorText().
class RecordingFile
{
public:
    // A radio log is read whole; a larger file is refused.
    static constexpr qint64 MaxRadioLogBytes = 512LL * 1024 * 1024;

    static std::unique_ptr<CaptureReader> open(const QString &path,
                                               CaptureReader::Format format = CaptureReader::Format::Detect,
                                               const RawTiming &timing = {});
    // The file at `path` starts as a radio log does.
    static bool isRadioLog(const QString &path);
    // A radio log's content; a log without a clock starts at `lastWrittenUtcMs`
    // less its length, its file's time being that of its last line.
    static std::unique_ptr<CaptureReader> fromRadioLog(QByteArrayView content, const QString &name,
                                                       qint64 lastWrittenUtcMs);
};
