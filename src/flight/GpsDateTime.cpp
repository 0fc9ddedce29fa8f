/*
 * Checks and stores the GPS date and time separately, each with its arrival time, and joins them
 * only when read. The time alone is still usable as text, but an epoch value needs a matching
 * date.
 */
#include "GpsDateTime.h"

#include <QDate>
#include <QTime>

namespace {
constexpr qint64 JulianDayOf1970 = 2440588;
} // namespace

bool GpsDateTime::setDate(qint16 dayMonth, qint16 year, qint64 timeMs)
{
    // 0x060E holds day 14 in the low byte and month 6 in the high byte.
    const int day = dayMonth & 0xFF;
    const int month = (dayMonth >> 8) & 0xFF;
    // QDate also refuses days that the month lacks, such as 29 February 2023.
    if (year < 0 || year > 99 || !QDate::isValid(2000 + year, month, day))
        return false;
    m_year = 2000 + year;
    m_month = month;
    m_day = day;
    m_dateMs = timeMs;
    m_hasDate = true;
    return true;
}

bool GpsDateTime::setTime(qint16 hourMinute, qint16 second, qint64 timeMs)
{
    const int hour = hourMinute & 0xFF;
    const int minute = (hourMinute >> 8) & 0xFF;
    if (hour > 23 || minute > 59 || second < 0 || second > 59)
        return false;
    // 11:58:40 is stored as 43120 seconds.
    m_timeOfDay.update(hour * 3600 + minute * 60 + second, timeMs);
    return true;
}

bool GpsDateTime::dateGoesWithTime() const
{
    // A date newer than the time gives a negative difference and waits for the next time.
    const qint64 before = m_timeOfDay.timeMs() - m_dateMs;
    return m_hasDate && m_timeOfDay.hasValue() && before >= 0 && before <= DateWindowMs;
}

std::optional<qint64> GpsDateTime::msecsSinceEpoch() const
{
    if (!dateGoesWithTime())
        return std::nullopt;
    const qint64 days = QDate(m_year, m_month, m_day).toJulianDay() - JulianDayOf1970;
    return (days * 86400 + qint64(m_timeOfDay.value())) * 1000;
}

QString GpsDateTime::text() const
{
    if (!m_timeOfDay.hasValue())
        return {};
    const int seconds = int(m_timeOfDay.value());
    const QString time = QTime(seconds / 3600, seconds / 60 % 60, seconds % 60).toString(u"HH:mm:ss");
    if (!dateGoesWithTime())
        return time + QStringLiteral(" UTC");
    return QDate(m_year, m_month, m_day).toString(u"dd.MM.yyyy") + u' ' + time + QStringLiteral(" UTC");
}
