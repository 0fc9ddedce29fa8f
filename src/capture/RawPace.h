#pragma once

#include <QString>
#include <QtGlobal>

// The pace raw bytes are timed at, and where it came from. Raw bytes carry no
// stamps, so a byte's time is its offset over the pace.
struct RawPace
{
    enum class Source {
        LineRate, // no evidence: the most 9600 baud can carry
        GpsTime,  // the sender's GPS clock (0x17/0x18), dated when 0x15/0x16 came
        Uptime,   // a flight controller's uptime in 0x17/0x18 (hour byte always 0)
        Given     // the user's own
    };

    static constexpr double LineBytesPerSecond = 960;

    double bytesPerSecond = LineBytesPerSecond;
    Source source = Source::LineRate;
    // The UTC time of the file's first byte, from a dated GPS clock; -1 without one.
    qint64 startUtcMs = -1;

    // The receive time of everything before byte `offset`.
    qint64 msAt(qint64 offset) const { return qint64(double(offset) * 1000.0 / bytesPerSecond); }
    // "по времени GPS, 829 байт/с"
    QString text() const;
};
