#include "IsoTime.h"

#include <algorithm>

namespace {

constexpr qint64 MsPerDay = 86'400'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero, which is wrong before 1970: -1 ms must fall on day -1,
    // leaving 86399999 ms, or 23:59:59.999.
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Civil
{
    qint64 year;
    int month;
    int day;
};

// Days since 1970-01-01 to the proleptic Gregorian date (H. Hinnant's method).
Civil civilFromDays(qint64 days)
{
    // Moves the origin to 1 March of year 0, so that a leap day ends its year. An era is 400
    // years, 146097 days.
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, so January and February are 10 and 11 and belong to the next
    // calendar year. Day 0 gives mp 10, day 1, month 1 and year 1969 + 1.
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

void digits(char *out, qint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

void IsoTime::write(qint64 utcMs, char *out)
{
    const qint64 days = floorDiv(utcMs, MsPerDay);
    // Not utcMs - days * MsPerDay: the first day of the range begins below it.
    const qint64 msOfDay = utcMs % MsPerDay + (utcMs % MsPerDay < 0 ? MsPerDay : 0);
    const Civil date = civilFromDays(days);
    // Years outside 0-9999 do not come from a clock; they are clamped to stay four digits.
    digits(out, std::clamp<qint64>(date.year, 0, 9999), 4);
    out[4] = '-';
    digits(out + 5, date.month, 2);
    out[7] = '-';
    digits(out + 8, date.day, 2);
    out[10] = 'T';
    digits(out + 11, msOfDay / 3'600'000, 2);
    out[13] = ':';
    digits(out + 14, msOfDay / 60'000 % 60, 2);
    out[16] = ':';
    digits(out + 17, msOfDay / 1000 % 60, 2);
    out[19] = '.';
    digits(out + 20, msOfDay % 1000, 3);
    out[23] = 'Z';
}

void IsoTime::append(QByteArray &out, qint64 utcMs)
{
    char text[Size];
    write(utcMs, text);
    out.append(text, Size);
}
