#pragma once

#include <QString>

// Tells a capture seen before without reading it whole: its size and a hash
// of its first and last HeadBytes, which a capture still being written or
// copied half-way would change.
class CaptureFingerprint
{
public:
    static constexpr qint64 HeadBytes = 64 * 1024;

    // Empty when the file cannot be read.
    static QString of(const QString &path);
};
