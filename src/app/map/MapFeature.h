#pragma once

#include "flight/FlightTrack.h"

#include <QMetaObject>
#include <QObject>

class MapPage;
class WindowFrame;

// The "Карта" page: the current connection's track as it comes, or a
// replayed recording's whole track with the replay's position on it once
// the recording is decoded whole.
class MapFeature : public QObject
{
    Q_OBJECT
public:
    explicit MapFeature(WindowFrame &frame, QObject *parent = nullptr);
    ~MapFeature() override;

    MapPage &page() const { return *m_page; }

private:
    void showReplay();
    void refresh();
    void usePilotGps(const QString &where);

    WindowFrame &m_frame;
    FlightTrack m_liveTrack;
    MapPage *m_page = nullptr; // owned by the page control
    QMetaObject::Connection m_replayCursor;
    QObject *m_pilotGps = nullptr;
};
