#pragma once

#include <QDateTime>
#include <QString>

// What the user says about raw bytes; unset fields are left to the stream.
struct RawTiming
{
    double bytesPerSecond = 0; // 0: estimated
    // Invalid: from the stream, else the file's time. Without a date only its
    // time of day counts, on the day the recording is otherwise dated.
    QDateTime start;
    bool startHasDate = true;

    static constexpr double MaxBytesPerSecond = 1e6;

    // False, with nothing changed, on a value that is no rate, or no ISO 8601
    // time: a date and time of day, with or without its offset from UTC
    // (local time without), or a time of day alone.
    bool takeRate(const QString &value);
    bool takeStart(const QString &value);
};
