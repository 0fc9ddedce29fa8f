#pragma once

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmJournal.h"
#include "alarms/PeriodicCallout.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <vector>

class ReplaySource;
class TelemetrySession;

// The alarm engine on a session: subscribed to every core the session makes,
// started afresh with each connection or recording, ticked on a timer with
// the core's clock. It turns the engine's events into journal lines (kept
// here and beside the connection's capture) and callouts, and tells when the
// alarms shown change. The timer runs only once a frame has come: before
// that no alarm can start, and an idle port costs nothing. Whoever repaints
// views while a link keeps them busy ticks it along (viewsRepainted()), so
// that its timer wakes nobody besides.
class AlarmMonitor : public QObject, public TelemetrySubscriber
{
    Q_OBJECT
public:
    static constexpr int TickMs = 50;

    explicit AlarmMonitor(TelemetrySession &session, QObject *parent = nullptr);
    ~AlarmMonitor() override;

    const AlarmEngine &engine() const { return m_engine; }
    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;
    bool isTicking() const { return m_timer.isActive(); }
    // How soon views repaint again while a link keeps them busy.
    void setRepaintIntervalMs(int ms) { m_repaintIntervalMs = ms; }
    // For a caller that will tick again within `nextWithinMs` while it is
    // busy: ticks now, once the timer runs, and puts the timer off until the
    // caller is late, so that a window busy with a live link is not woken
    // for the alarms as well. Once the caller stops, the timer takes over.
    void tickAlong(int nextWithinMs);

    // The time of day of a moment of the core's clock: the recording's own
    // for a replay, the present day's for a live link.
    QTime timeOfDay(qint64 coreMs) const;
    const QStringList &journal() const { return m_journal; }
    const QString &journalFileName() const { return m_file.fileName(); }

public slots:
    void setSettings(const AlarmSettings &settings);
    // What the timer does.
    void tick();
    // The views have repainted and will again within the repaint interval.
    void viewsRepainted() { tickAlong(m_repaintIntervalMs); }

signals:
    void journalLine(const QString &line);
    // The journal beside the capture cannot be written; it is not tried again
    // for this connection. The reason is a journal line as well.
    void journalFileFailed(const QString &reason);
    // A replay went back to its start: its lines so far no longer hold.
    void journalWithdrawn(const QStringList &lines);
    // Something to say; none while a replay seeks.
    void callout(const QString &text, AlarmSeverity severity);
    // The alarms shown, or a value of one, changed.
    void shownChanged();

private:
    void restart();
    void rewindJournal();
    void take(const AlarmEvent &event);
    void keep(const QString &line);
    void checkShown();
    bool seeking() const;

    TelemetrySession &m_session;
    AlarmEngine m_engine;
    AlarmJournal m_file;
    PeriodicCallout m_periodic;
    QTimer m_timer;
    QStringList m_journal;
    std::vector<std::pair<AlarmId, QString>> m_shown;
    bool m_fileFailed = false;
    // The replay whose lines end the journal, and where they begin.
    QPointer<const ReplaySource> m_journalReplay;
    qsizetype m_replayLinesFrom = 0;
    int m_repaintIntervalMs = 0;
};
