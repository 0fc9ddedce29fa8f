#pragma once

#include "AlarmMonitor.h"
#include "capture/CaptureReader.h"
#include "core/SilentView.h"
#include "session/TelemetrySession.h"

#include <QString>
#include <QStringList>

// The alarm journal a replay of a recording raises in the window: the same
// session and monitor, the recording played with its own stamps and the
// monitor ticked every AlarmMonitor::TickMs of it, as the window's timer
// ticks a replay at 1×, and once more at its end, where the replay stays.
// The engine puts every moment where the recording's clock says; the ticks
// raise what time alone brings (the link frames gone while hub data still
// comes) in its turn among the other lines. Long after the last record
// nothing is left for time to bring: a gap longer than QuietMs is crossed in
// one go, so a garbled stamp far ahead costs no more than an ordinary one.
class RecordingAlarms
{
public:
    // Past every threshold, debounce and staleness the alarms know.
    static constexpr qint64 QuietMs = 20 * 60'000;

    explicit RecordingAlarms(const AlarmSettings &settings);

    // False with the reader's reason when the recording cannot be replayed.
    bool open(const QString &path, QString *error, const RawTiming &timing = {});
    // Before open(): whose conventions the hub frames follow.
    void setSender(Sender sender) { m_session.flight().setSender(sender); }
    // A recording already read; `path` names it.
    bool open(std::unique_ptr<CaptureReader> reader, const QString &path, QString *error);
    // Replays about `ms` more of the recording; false once it is at its end.
    bool step(qint64 ms);
    qint64 positionMs() const;
    qint64 durationMs() const;
    // The lines so far; the whole journal once step() is done.
    const QStringList &journal() const { return m_monitor.journal(); }

private:
    void skipQuietTime(ReplaySource &replay);

    SilentView m_view;
    TelemetrySession m_session{m_view};
    AlarmMonitor m_monitor{m_session};
};
