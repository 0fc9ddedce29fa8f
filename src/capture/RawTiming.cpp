/*
 * Parses the user's rate and start time, storing a value only once it has passed its checks.
 */
#include "RawTiming.h"

#include <QTime>

bool RawTiming::takeRate(const QString &value)
{
    bool ok = false;
    const double rate = value.toDouble(&ok);
    // Written as !(rate > 0) so that NaN is refused too.
    if (!ok || !(rate > 0) || rate > MaxBytesPerSecond)
        return false;
    bytesPerSecond = rate;
    return true;
}

bool RawTiming::takeStart(const QString &value)
{
    const QDateTime given = QDateTime::fromString(value, Qt::ISODate);
    // Without the T, a bare date would pass as midnight.
    if (given.isValid() && value.contains(QLatin1Char('T'))) {
        start = given;
        startHasDate = true;
        return true;
    }
    const QTime time = QTime::fromString(value, Qt::ISODate);
    if (!time.isValid())
        return false;
    start = QDateTime(QDate(2000, 1, 1), time);
    startHasDate = false;
    return true;
}
