#pragma once

#include "Quantity.h"

#include <QString>

#include <optional>

// The GPS's UTC date and time: the date from the day-month word (day in the
// first byte, month in the second) and the year word (years since 2000),
// the time from the hour-minute word (hour first) and the second word. A
// date goes with a time that completes at most DateWindowMs after it, as
// the hub sends them in one group.
class GpsDateTime
{
public:
    static constexpr qint64 DateWindowMs = 2000;

    // Out-of-range parts are ignored; the return value says whether it was taken.
    bool setDate(qint16 dayMonth, qint16 year, qint64 timeMs);
    bool setTime(qint16 hourMinute, qint16 second, qint64 timeMs);
    void reset() { *this = GpsDateTime(); }

    // Value: seconds since midnight UTC.
    const Quantity &timeOfDay() const { return m_timeOfDay; }
    // Only when a date came with the latest time.
    std::optional<qint64> msecsSinceEpoch() const;
    // "14.06.2024 11:58:40 UTC", "11:58:40 UTC" without a date, empty before any time.
    QString text() const;

private:
    bool dateGoesWithTime() const;

    Quantity m_timeOfDay;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    qint64 m_dateMs = 0;
    bool m_hasDate = false;
};
