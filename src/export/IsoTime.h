#pragma once

#include <QByteArray>
#include <QtGlobal>

// ISO 8601 UTC times with milliseconds, "2026-12-16T14:03:22.123Z", written
// without QDateTime: an export writes one for every row.
class IsoTime
{
public:
    static constexpr int Size = 24;
    // Writes Size characters at `out`.
    static void write(qint64 utcMs, char *out);
    static void append(QByteArray &out, qint64 utcMs);
};
