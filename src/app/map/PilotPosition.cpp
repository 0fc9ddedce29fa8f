#include "app/map/PilotPosition.h"

#include <QGeoPositionInfoSource>
#include <QVariantMap>

PilotPosition *PilotPosition::create(const QString &where, QObject *parent)
{
    const QVariantMap parameters{{QStringLiteral("nmea.source"), where}};
    QGeoPositionInfoSource *source = QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), parameters, nullptr);
    return source ? new PilotPosition(source, parent) : nullptr;
}

PilotPosition::PilotPosition(QGeoPositionInfoSource *source, QObject *parent) : QObject(parent)
{
    source->setParent(this);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &PilotPosition::take);
    source->startUpdates();
}

void PilotPosition::take(const QGeoPositionInfo &info)
{
    if (!info.isValid() || !info.coordinate().isValid())
        return;
    m_position = GeoPoint(info.coordinate().latitude(), info.coordinate().longitude());
    emit moved();
}
