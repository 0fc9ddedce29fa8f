#pragma once

#include "flight/GeoPoint.h"
#include "map/TileStore.h"
#include "map/TrackProjection.h"
#include "settings/MapSettings.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class FlightTrack;
class MapCanvas;
class ModelFinderPanel;
class QCheckBox;
class QComboBox;
class TileSource;

// "Карта": the track over tiles, home, the model with its course, and
// "Где модель" beside it. Live it shows the track so far; a replay shows the
// whole recording with the position moving along it.
class MapPage : public QWidget
{
    Q_OBJECT
public:
    explicit MapPage(QWidget *parent = nullptr);
    ~MapPage() override;

    // Reads the page's choices and keeps each change there.
    void useSettings(AppSettings *settings);
    // The disk cache of online tiles; empty keeps none.
    void setCacheFolder(const QString &folder) { m_cacheFolder = folder; }

    // A live track as it grows, or a recording's whole track (`whole`), then
    // moved along by setReplayPosition. Not owned.
    void showTrack(const FlightTrack *track, bool whole);
    void setReplayPosition(qint64 ms);
    // The clock of a live track's fixes, so a fix's age is the link's, not when the page last looked.
    void setLiveClock(std::function<qint64()> clock) { m_liveClock = std::move(clock); }
    void setHome(const std::optional<GeoPoint> &home) { m_home = home; }
    // The pilot's own position from the laptop's GPS; without it the pilot is at home.
    void setPilot(const std::optional<GeoPoint> &pilot) { m_pilot = pilot; }
    std::optional<GeoPoint> pilot() const { return m_pilot; }
    const MapSettings &choices() const { return m_choices; }
    // Where the pilot's GPS may come from, for "Подложки и GPS"; none by default.
    void setPositionSources(const QStringList &names) { m_positionSources = names; }
    // Draws again when something changed; the page's timer calls it.
    void refresh();

    MapCanvas &canvas() const { return *m_canvas; }
    ModelFinderPanel &finder() const { return *m_finder; }
    TileStore &tiles() { return m_tiles; }

signals:
    // The pilot chose another GPS of their own, or none (empty).
    void pilotGpsChosen(const QString &where);

private:
    void buildSourceChoice();
    void applySource();
    void chooseSource(int index);
    void saveSettings();
    void saveArea();
    void editSources();
    int modelIndex() const;
    QString seenText(int index) const;

    TileStore m_tiles;
    std::unique_ptr<TileSource> m_source;
    bool m_sourceApplied = false;
    TrackProjection m_projection;
    const FlightTrack *m_track = nullptr;
    bool m_whole = false;
    qint64 m_replayMs = -1;
    std::optional<GeoPoint> m_home;
    std::optional<GeoPoint> m_drawnHome;
    std::optional<GeoPoint> m_pilot;
    std::optional<GeoPoint> m_drawnPilot;
    int m_lastModelIndex = -2;
    quint64 m_drawnRevision = ~quint64(0);
    std::function<qint64()> m_liveClock;
    bool m_fitted = false;

    AppSettings *m_settings = nullptr;
    MapSettings m_choices;
    QString m_cacheFolder;
    QStringList m_positionSources;

    MapCanvas *m_canvas;
    ModelFinderPanel *m_finder;
    QCheckBox *m_follow;
    QComboBox *m_colouring;
    QComboBox *m_sourceChoice;
    class QPushButton *m_saveArea;
    class QPushButton *m_sources;
};
