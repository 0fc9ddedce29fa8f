#pragma once

#include <QString>

// Ids of the series views look for by name. The link and raw hub series come
// from SeriesSubscriber; the flight ones are for the producer of the flight's
// quantities, so the plots page can pick its default curves.
namespace SeriesIds {

inline const QString UplinkRssi = QStringLiteral("link.uplinkRssi");
inline const QString DownlinkRssi = QStringLiteral("link.downlinkRssi");
inline const QString A1 = QStringLiteral("link.a1");
inline const QString A2 = QStringLiteral("link.a2");

inline const QString BatteryVoltage = QStringLiteral("flight.batteryVoltage");
inline const QString LowestCell = QStringLiteral("flight.lowestCell");
inline const QString Altitude = QStringLiteral("flight.altitude");
inline const QString GroundSpeed = QStringLiteral("flight.groundSpeed");

// "hub.0x10": the raw value of a sensor-hub data ID.
inline QString hubRaw(int dataId)
{
    return QStringLiteral("hub.0x%1").arg(dataId, 2, 16, QLatin1Char('0'));
}

} // namespace SeriesIds
