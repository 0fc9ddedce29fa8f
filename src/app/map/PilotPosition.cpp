/*
 * Wraps a Qt Positioning source and keeps its last good fix, with moved() telling that a new one
 * is there. create() picks the source from the saved string, and the constructor takes ownership
 * and starts it.
 */
#include "app/map/PilotPosition.h"

#include <QGeoPositionInfoSource>
#include <QVariantMap>

PilotPosition *PilotPosition::create(const QString &where, QObject *parent)
{
    const QLatin1String other("source:");
    // Only "source:" is cut off; other strings go to the NMEA plugin whole, prefix included.
    QGeoPositionInfoSource *source =
        where.startsWith(other)
            ? QGeoPositionInfoSource::createSource(where.mid(other.size()), nullptr)
            : QGeoPositionInfoSource::createSource(QStringLiteral("nmea"),
                                                   QVariantMap{{QStringLiteral("nmea.source"), where}}, nullptr);
    return source ? new PilotPosition(source, parent) : nullptr;
}

QStringList PilotPosition::availableSources()
{
    return QGeoPositionInfoSource::availableSources();
}

PilotPosition::PilotPosition(QGeoPositionInfoSource *source, QObject *parent) : QObject(parent)
{
    source->setParent(this);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &PilotPosition::take);
    // Started after connecting, so that no early fix is missed.
    source->startUpdates();
}

void PilotPosition::take(const QGeoPositionInfo &info)
{
    // A bad fix leaves the last position standing and sends no signal.
    if (!info.isValid() || !info.coordinate().isValid())
        return;
    m_position = GeoPoint(info.coordinate().latitude(), info.coordinate().longitude());
    emit moved();
}
