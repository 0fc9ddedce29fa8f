#pragma once

#include "capture/CaptureReader.h"

#include <QString>

#include <memory>

// The recording a command reads, refused with a message naming the file (and
// the byte offset) when it is missing, a folder, unreadable, of neither
// format, or damaged beyond what `allowed` takes; times going back are only
// warned about.
class InputFile
{
public:
    enum class Damage {
        None,
        CutRecords, // whole header, records up to the damage
        Any         // a cut header too
    };

    // Null with `error` set when the file cannot be used.
    static std::unique_ptr<CaptureReader> open(const QString &path, QString *error,
                                               Damage allowed = Damage::None, const RawTiming &timing = {});
    // The reader's warnings besides the damage, to standard error.
    static void printWarnings(const CaptureReader &reader);
};
