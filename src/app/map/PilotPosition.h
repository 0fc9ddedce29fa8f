#pragma once

#include "flight/GeoPoint.h"

#include <QObject>
#include <QStringList>

#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// The pilot's own position from a GPS on the laptop through Qt Positioning:
// NMEA from a serial receiver ("serial:/dev/ttyUSB0") or a socket such as
// gpsd's NMEA ("socket://localhost:2947"), or another of its sources by
// name ("source:geoclue2").
class PilotPosition : public QObject
{
    Q_OBJECT
public:
    // Null when Qt Positioning has no NMEA source for `where`.
    static PilotPosition *create(const QString &where, QObject *parent = nullptr);
    // Qt Positioning's sources on this machine, "nmea" among them when its plugin is there.
    static QStringList availableSources();
    // Takes `source`, already set up (a test's NMEA log).
    PilotPosition(QGeoPositionInfoSource *source, QObject *parent = nullptr);

    std::optional<GeoPoint> position() const { return m_position; }

signals:
    void moved();

private:
    void take(const QGeoPositionInfo &info);

    std::optional<GeoPoint> m_position;
};
