/*
 * Ties the alarm engine to a session's frames and clock. Frames go to the engine and start the
 * timer; tick() then advances the engine and the periodic callout to the core's present time.
 * Engine events come back through take(), which emits callouts and passes journal lines to keep().
 * restart() drops the state of one connection or recording before the next.
 */
#include "AlarmMonitor.h"

#include "alarms/AlarmCatalog.h"
#include "capture/CaptureFormat.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDateTime>

AlarmMonitor::AlarmMonitor(TelemetrySession &session, QObject *parent)
    : QObject(parent), m_session(session), m_engine(session.flight())
{
    m_engine.setListener([this](const AlarmEvent &event) { take(event); });
    m_session.addSubscriber(this);
    // The flight state starts afresh with these; the alarms go with it.
    connect(&m_session, &TelemetrySession::coreReplaced, this, &AlarmMonitor::restart);
    connect(&m_session, &TelemetrySession::outputStarted, this, &AlarmMonitor::restart);
    m_timer.setInterval(TickMs);
    // Never early: a caller ticking along comes first.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // tickAlong() leaves a longer interval in the timer; once it has run out the caller is
        // late, so the usual pace returns.
        if (m_timer.interval() != TickMs)
            m_timer.start(TickMs);
        tick();
    });
}

AlarmMonitor::~AlarmMonitor()
{
    // The session holds a plain pointer to this object, so the session must outlive the monitor.
    m_session.removeSubscriber(this);
}

void AlarmMonitor::hubFrame(const HubFrameSample &sample)
{
    m_engine.hubFrame(sample);
    // Only an idle timer is started: restarting it on each frame would put the tick off for as
    // long as frames come faster than the interval.
    if (!m_timer.isActive())
        m_timer.start(TickMs);
}

void AlarmMonitor::linkFrame(const LinkFrameSample &sample)
{
    m_engine.linkFrame(sample);
    if (!m_timer.isActive())
        m_timer.start(TickMs);
}

void AlarmMonitor::setSettings(const AlarmSettings &settings)
{
    m_engine.setSettings(settings);
    checkShown();
}

void AlarmMonitor::tick()
{
    const qint64 now = m_session.core().now();
    m_engine.tick(now);
    const QString periodic = m_periodic.due(m_engine.settings(), m_session.flight(), now);
    // due() has already run by now, so its interval moves with the clock during a seek too; only
    // the saying is withheld.
    if (!periodic.isEmpty() && !seeking())
        emit callout(periodic, AlarmSeverity::Warning);
    checkShown();
}

void AlarmMonitor::tickAlong(int nextWithinMs)
{
    if (!m_timer.isActive())
        return;
    // With 100 ms promised, the timer is set to 150 ms, and each further call sets it anew, so it
    // fires only when the caller falls behind.
    m_timer.start(qMax(nextWithinMs, 0) + TickMs);
    tick();
}

void AlarmMonitor::restart()
{
    m_timer.stop();
    m_engine.reset();
    m_periodic.reset();
    m_file.setFileName(QString());
    // A failed journal file silences writing for one connection only; the next one tries again.
    m_fileFailed = false;
    rewindJournal();
    checkShown();
}

// A replay seeking back plays its recording again from the start, and raises
// its alarms again: the journal keeps one pass, up to the replay's position.
void AlarmMonitor::rewindJournal()
{
    const ReplaySource *replay = m_session.replay();
    // A different replay, or none, keeps all earlier lines and marks where its own begin. Only the
    // same replay restarting withdraws lines, from that mark on.
    if (!replay || replay != m_journalReplay) {
        m_journalReplay = replay;
        m_replayLinesFrom = m_journal.size();
        return;
    }
    if (m_journal.size() <= m_replayLinesFrom)
        return;
    const QStringList withdrawn = m_journal.mid(m_replayLinesFrom);
    m_journal.resize(m_replayLinesFrom);
    emit journalWithdrawn(withdrawn);
}

QTime AlarmMonitor::timeOfDay(qint64 coreMs) const
{
    if (const ReplaySource *replay = m_session.replay(); replay && replay->startUtcMs() != 0)
        return QDateTime::fromMSecsSinceEpoch(CaptureFormat::utcAt(replay->startUtcMs(), coreMs)).toLocalTime().time();
    // An event the core dates 200 ms before its present moment gets the wall clock's time less 200
    // ms.
    return QDateTime::currentDateTime().addMSecs(coreMs - m_session.core().now()).time();
}

void AlarmMonitor::take(const AlarmEvent &event)
{
    if (!event.spoken.isEmpty() && !seeking())
        emit callout(event.spoken, AlarmCatalog::severity(event.id));
    if (AlarmJournal::keeps(event))
        keep(AlarmJournal::line(event, timeOfDay(event.timeMs)));
}

// A live connection's lines also go beside its capture; a replay's are in the capture already.
void AlarmMonitor::keep(const QString &line)
{
    m_journal << line;
    emit journalLine(line);
    const QString capture = m_session.replay() ? QString() : m_session.captureFileName();
    if (capture.isEmpty() || m_fileFailed)
        return;
    QString error;
    if (!m_file.setFileName(AlarmJournal::fileNameBeside(capture), &error) || !m_file.append(line, &error)) {
        // Set before the signals go out, so a line kept in answer to them does not try the file
        // again.
        m_fileFailed = true;
        m_journal << error;
        emit journalLine(error);
        emit journalFileFailed(error);
    }
}

void AlarmMonitor::checkShown()
{
    std::vector<std::pair<AlarmId, QString>> shown;
    for (AlarmId id : m_engine.shownAlarms())
        shown.emplace_back(id, m_engine.valueText(id));
    if (shown == m_shown)
        return;
    // Stored before the signal, so a slot that leads back here finds nothing changed.
    m_shown = std::move(shown);
    emit shownChanged();
}

bool AlarmMonitor::seeking() const
{
    const ReplaySource *replay = m_session.replay();
    return replay && replay->isSeeking();
}
