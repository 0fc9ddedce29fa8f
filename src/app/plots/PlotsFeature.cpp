/*
 * Puts the plots page into the window and switches its data between the live session's series and
 * a decoded recording. The session's replay start, replay end and recording ready signals all lead
 * to showReplay(), which picks the source again from the current state.
 */
#include "app/plots/PlotsFeature.h"

#include "app/frame/WindowFrame.h"
#include "app/plots/PlotsPage.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QMainWindow>
#include <QStatusBar>

PlotsFeature::PlotsFeature(WindowFrame &frame, QObject *parent) : QObject(parent), m_frame(frame)
{
    TelemetrySession &session = frame.session();
    m_page = new PlotsPage(session.series().store());
    m_page->setSource(session.series().store(), &session.series().rangeCheck(), false);
    m_page->useSettings(&frame.settings());
    frame.insertPage(3, m_page, QStringLiteral("pgPlots"), QStringLiteral("Графики"));

    connect(&session, &TelemetrySession::replayStarted, this, [this] { showReplay(m_frame.session().replay()); });
    connect(&session, &TelemetrySession::replayEnded, this, [this] { showReplay(nullptr); });
    connect(&session, &TelemetrySession::recordingSeriesProgress, this, [this](int percent) {
        m_frame.window().statusBar()->showMessage(QStringLiteral("Графики: читаю запись целиком… %1%").arg(percent));
    });
    connect(&session, &TelemetrySession::recordingSeriesReady, this, [this] {
        m_frame.window().statusBar()->clearMessage();
        showReplay(m_frame.session().replay());
    });
}

void PlotsFeature::showReplay(ReplaySource *replay)
{
    // Dropped before anything else, so an earlier replay no longer moves the cursor and a repeated
    // call does not connect twice.
    disconnect(m_replayCursor);
    if (!replay)
        m_frame.window().statusBar()->clearMessage();
    TelemetrySession &session = m_frame.session();
    const RecordingSeries *recording = session.recordingSeries();
    // A replay can start before its recording is decoded; recordingSeriesReady then calls here
    // again.
    if (!replay || !recording) {
        m_page->setSource(session.series().store(), &session.series().rangeCheck(), false);
        return;
    }
    m_page->setSource(recording->store(), &recording->rangeCheck(), true);
    // Must follow setSource(), which forgets the replay position.
    m_page->setReplayPosition(replay->positionMs());
    m_replayCursor = connect(replay, &ReplaySource::positionChanged, m_page,
                             [this](qint64 ms) { m_page->setReplayPosition(ms); });
}
