/*
 * Words a pace in Russian: its source and the rate rounded to whole bytes per second.
 */
#include "RawPace.h"

#include <QString>

QString RawPace::text() const
{
    const QString rate = QString::number(qRound(bytesPerSecond)) + QStringLiteral(" байт/с");
    switch (source) {
    case Source::GpsTime:
        return QStringLiteral("по времени GPS, ") + rate;
    case Source::Uptime:
        return QStringLiteral("по времени работы полётного контроллера, ") + rate;
    case Source::Given:
        return QStringLiteral("задан, ") + rate;
    // Leaves the switch, so the last return also serves a value outside the enum.
    case Source::LineRate:
        break;
    }
    return QStringLiteral("принят ") + rate + QStringLiteral(" (в записи нет времени)");
}
