/*
 * Plays a recording through a session and an alarm monitor without waiting for real time. open()
 * starts the replay and pauses it, so that step() alone moves it: each round seeks one tick ahead,
 * finishes the seek and ticks the monitor. Long silences are jumped by skipQuietTime() before the
 * round's own seek.
 */
#include "RecordingAlarms.h"

#include "base/SaturatingMs.h"
#include "session/ReplaySource.h"

RecordingAlarms::RecordingAlarms(const AlarmSettings &settings)
{
    m_monitor.setSettings(settings);
}

bool RecordingAlarms::open(const QString &path, QString *error, const RawTiming &timing)
{
    if (!m_session.startReplay(path, error, timing))
        return false;
    m_session.replay()->pause();
    return true;
}

bool RecordingAlarms::open(std::unique_ptr<CaptureReader> reader, const QString &path, QString *error)
{
    if (!m_session.startReplay(std::move(reader), path, error))
        return false;
    m_session.replay()->pause();
    return true;
}

bool RecordingAlarms::step(qint64 ms)
{
    ReplaySource *replay = m_session.replay();
    if (!replay || replay->atEnd())
        return false;
    // `ms` is rounded up to whole ticks, so 120 plays three of 50 ms; quiet time skipped is not
    // counted.
    for (qint64 done = 0; done < ms && !replay->atEnd(); done += AlarmMonitor::TickMs) {
        skipQuietTime(*replay);
        replay->seek(SaturatingMs::sum(replay->positionMs(), AlarmMonitor::TickMs));
        replay->finishSeek();
        m_monitor.tick();
    }
    return !replay->atEnd();
}

// Whole ticks only, so the ticks after the gap fall where they would have.
void RecordingAlarms::skipQuietTime(ReplaySource &replay)
{
    const std::optional<qint64> next = replay.nextStampMs();
    const qint64 position = replay.positionMs();
    if (!next || SaturatingMs::between(replay.lastStampMs(), position) < QuietMs)
        return;
    // Stops short of the next record, leaving the caller's own seek before it too: from 1300000
    // with a record at 1500000, 3998 ticks lead to 1499900, and the caller goes on to 1499950.
    const qint64 ticks = (SaturatingMs::between(position, *next) - 1) / AlarmMonitor::TickMs - 1;
    if (ticks <= 0)
        return;
    replay.seek(position + ticks * AlarmMonitor::TickMs);
    replay.finishSeek();
}

qint64 RecordingAlarms::positionMs() const
{
    const ReplaySource *replay = m_session.replay();
    return replay ? replay->positionMs() : 0;
}

qint64 RecordingAlarms::durationMs() const
{
    const ReplaySource *replay = m_session.replay();
    return replay ? replay->durationMs() : 0;
}
