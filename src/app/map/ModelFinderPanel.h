#pragma once

#include "flight/GeoPoint.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// "Где модель": the last known position with its time and age, distance and
// bearing from the pilot, the coordinates as text, a QR code of its geo: URI
// for a phone, and "Открыть в картах" for the system's map handler.
class ModelFinderPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ModelFinderPanel(QWidget *parent = nullptr);

    // `seen` is when the position was last new: wall time live, the recording's time in a replay.
    void show(const std::optional<GeoPoint> &model, const QString &seen, const std::optional<GeoPoint> &pilot,
              const QString &pilotName);

    QString coordinatesText() const;
    QString uri() const { return m_uri; }

signals:
    void openRequested(const QUrl &uri);

private:
    QLabel *m_seen;
    QLabel *m_fromPilot;
    QLabel *m_coordinates;
    QLabel *m_qr;
    QPushButton *m_open;
    QString m_uri;
};
