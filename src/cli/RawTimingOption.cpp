/*
 * Parses the two timing values into a RawTiming, which is written only after a value has passed
 * its checks.
 */
#include "RawTimingOption.h"

#include <QTime>

bool RawTimingOption::takeRate(const QString &value, RawTiming &timing)
{
    bool ok = false;
    const double rate = value.toDouble(&ok);
    // Written as !(rate > 0) so that NaN is refused too.
    if (!ok || !(rate > 0) || rate > MaxBytesPerSecond)
        return false;
    timing.bytesPerSecond = rate;
    return true;
}

bool RawTimingOption::takeStart(const QString &value, RawTiming &timing)
{
    const QDateTime start = QDateTime::fromString(value, Qt::ISODate);
    // A date alone would parse as midnight; the T demands a time.
    if (start.isValid() && value.contains(QLatin1Char('T'))) {
        timing.start = start;
        timing.startHasDate = true;
        return true;
    }
    const QTime time = QTime::fromString(value, Qt::ISODate);
    if (!time.isValid())
        return false;
    timing.start = QDateTime(QDate(2000, 1, 1), time);
    timing.startHasDate = false;
    return true;
}
