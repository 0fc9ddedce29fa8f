#pragma once

#include <QTime>

#include <functional>

// The local time of day for the table's time row. Asking the system for local
// time costs a time zone lookup each call (glibc re-reads /etc/localtime when
// TZ is unset), so the UTC offset is asked for only when the minute changes;
// offsets and their changes fall on whole minutes.
class LocalClock
{
public:
    using UtcSource = std::function<qint64()>;             // milliseconds since the epoch
    using OffsetSource = std::function<int(qint64 utcMs)>; // seconds east of UTC at that moment

    LocalClock();
    LocalClock(UtcSource utc, OffsetSource offset);

    QTime now();

private:
    UtcSource m_utc;
    OffsetSource m_offset;
    qint64 m_minute;
    qint64 m_offsetMs = 0;
};
