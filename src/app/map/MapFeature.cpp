/*
 * Connects the map page to the session: it decides which track, home point and pilot position the
 * page shows. A live track subscribes to the session for as long as this object lives. The start
 * or end of a replay, or its decoded series becoming ready, leads to showReplay(), which picks the
 * live or the recorded track. Home is worked out anew in refresh(), just before the page redraws.
 */
#include "app/map/MapFeature.h"

#include "app/frame/WindowFrame.h"
#include "app/map/MapPage.h"
#ifdef DT_HAVE_POSITIONING
#include "app/map/PilotPosition.h"
#endif
#include "app/widgets/ShownPageTimer.h"
#include "core/TelemetryCore.h"
#include "session/RecordingSeries.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"
#include "settings/AppSettings.h"

#include <QStandardPaths>

namespace {
// Four looks a second follow a model well enough and cost next to nothing.
constexpr int RefreshMs = 250;
} // namespace

MapFeature::MapFeature(WindowFrame &frame, QObject *parent)
    : QObject(parent), m_frame(frame), m_liveTrack(frame.session().flight())
{
    TelemetrySession &session = frame.session();
    session.addSubscriber(&m_liveTrack);
    m_page = new MapPage;
    m_page->setCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                           QStringLiteral("/tiles"));
    m_page->useSettings(&frame.settings());
    m_page->showTrack(&m_liveTrack, false);
    // Asks for the core at each call, so the clock stays right after the session replaces its
    // core.
    m_page->setLiveClock([&session] { return session.core().now(); });
    frame.insertPage(4, m_page, QStringLiteral("pgMap"), QStringLiteral("Карта"));
    new ShownPageTimer(*m_page, RefreshMs, [this] { refresh(); });
#ifdef DT_HAVE_POSITIONING
    m_page->setPositionSources(PilotPosition::availableSources());
#endif
    // Applies the saved choice once; later choices come through the signal below.
    usePilotGps(frame.settings().map().pilotGps);
    connect(m_page, &MapPage::pilotGpsChosen, this, &MapFeature::usePilotGps);

    connect(&session, &TelemetrySession::coreReplaced, this, [this] { m_liveTrack.clear(); });
    connect(&session, &TelemetrySession::replayStarted, this, &MapFeature::showReplay);
    connect(&session, &TelemetrySession::replayEnded, this, &MapFeature::showReplay);
    connect(&session, &TelemetrySession::recordingSeriesReady, this, &MapFeature::showReplay);
}

MapFeature::~MapFeature()
{
    // The track is a member, so the session must drop its pointer before the track is destroyed.
    m_frame.session().removeSubscriber(&m_liveTrack);
}

void MapFeature::usePilotGps(const QString &where)
{
    delete m_pilotGps;
    m_pilotGps = nullptr;
    // The last position belongs to the deleted source and would otherwise stay on the map.
    m_page->setPilot(std::nullopt);
#ifdef DT_HAVE_POSITIONING
    PilotPosition *pilot = where.isEmpty() ? nullptr : PilotPosition::create(where, this);
    if (pilot)
        connect(pilot, &PilotPosition::moved, this, [this, pilot] { m_page->setPilot(pilot->position()); });
    m_pilotGps = pilot;
#else
    Q_UNUSED(where);
#endif
}

void MapFeature::showReplay()
{
    disconnect(m_replayCursor);
    TelemetrySession &session = m_frame.session();
    ReplaySource *replay = session.replay();
    const RecordingSeries *recording = session.recordingSeries();
    // The replay and its decoded series may come at different times; until both exist, the page
    // stays on the live track.
    if (!replay || !recording) {
        m_page->showTrack(&m_liveTrack, false);
        return;
    }
    m_page->showTrack(&recording->track(), true);
    // Must follow showTrack(), which resets the replay position. Later moves come through the
    // connection below, which is cut at the top when the replay changes.
    m_page->setReplayPosition(replay->positionMs());
    m_replayCursor = connect(replay, &ReplaySource::positionChanged, m_page,
                             [this](qint64 ms) { m_page->setReplayPosition(ms); });
}

void MapFeature::refresh()
{
    TelemetrySession &session = m_frame.session();
    const RecordingSeries *recording = session.replay() ? session.recordingSeries() : nullptr;
    // A recording takes its first fix as home. With no fixes yet, the flight's own home is used
    // instead.
    if (recording && !recording->track().fixes().empty()) {
        const FlightTrack::Fix &first = recording->track().fixes().front();
        m_page->setHome(GeoPoint(first.latitude, first.longitude));
    } else {
        m_page->setHome(session.flight().home());
    }
    m_page->refresh();
}
