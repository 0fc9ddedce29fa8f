/*
 * Replays a recording by letting a timer decode records in short slices up to the replay time that
 * is due. While playing, that time comes from a wall-clock anchor and the speed; during a seek it
 * is the target, and both go through pump and decodeNext. Play, pause and seek decode nothing
 * themselves: they set state and the timer, and the event loop does the rest. Going back means a
 * restart with a fresh core, the reader rewound and the output begun again, then a forward seek
 * from zero. After stop the core's clocks hold fixed values and no longer refer to this object.
 */
#include "ReplaySource.h"

#include "TelemetrySink.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingStart.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

constexpr int PlayIntervalMs = 15;
// Records decoded between looks at the clock.
constexpr int RecordsPerCheck = 64;
constexpr int ReportIntervalMs = 50;

int utcOffsetSeconds(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
}

} // namespace

ReplaySource::ReplaySource(TelemetrySink &sink, std::unique_ptr<CaptureReader> reader, const QString &path,
                           QObject *parent)
    : TelemetrySource(parent), m_sink(sink), m_reader(std::move(reader)), m_path(path),
      m_templateText(sink.templateText()), m_startUtcMs(RecordingStart::utcMs(*m_reader, path))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplaySource::pump);
}

ReplaySource::~ReplaySource() = default;

LocalClock ReplaySource::stoppedLocalClock() const
{
    const qint64 utcMs = CaptureFormat::utcAt(m_startUtcMs, m_clockMs);
    return LocalClock([utcMs] { return utcMs; }, &utcOffsetSeconds);
}

bool ReplaySource::start(QString * /*error*/)
{
    restart();
    m_sink.AddLogLine(QStringLiteral("воспроизведение записи ") + m_path);
    for (const QString &warning : m_reader->warnings())
        m_sink.AddLogLine(warning);
    m_speed = 1;
    play();
    return true;
}

void ReplaySource::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_target.reset();
    m_timer.stop();
    // The core's clocks read this replay, which moves no more and will go.
    TelemetryCore &core = m_sink.core();
    // Read before the clock is replaced, and captured by value so the core can outlive this
    // replay.
    const qint64 positionMs = core.now();
    core.setMonotonicClock([positionMs] { return positionMs; });
    core.setLocalClock(stoppedLocalClock());
    emit ended();
}

void ReplaySource::restart()
{
    // The fresh core's now is the start already: the session counts the link from it.
    m_clockMs = 0;
    m_positionMs = 0;
    // Between reads the replay's now is its position; the table's time of day is the read's own.
    emit freshCoreNeeded([this] { return m_positionMs; });
    // Fetched after the signal, whose handler replaces the sink's core.
    TelemetryCore &core = m_sink.core();
    core.setLocalClock(
        LocalClock([this] { return CaptureFormat::utcAt(m_startUtcMs, m_clockMs); }, &utcOffsetSeconds));
    m_reader->rewind();
    m_pending.reset();
    m_exhausted = false;
    m_atEnd = false;
    startOutput();
    core.startMsCounter(0);
}

void ReplaySource::startOutput()
{
    TelemetryCore &core = m_sink.core();
    // A file this replay made holds an earlier pass; it is not a recording to keep.
    if (!m_createdName.isEmpty() && m_createdName == m_outputName)
        QFile::remove(m_createdName);
    core.setTelemetryFileName(m_outputName);
    core.startOutput(m_outputName, m_templateText);
    // Kept only if the file opened, so the next pass does not delete one that could not be
    // written.
    m_createdName = core.outputFile().isOpen() ? m_outputName : QString();
}

// A stopped replay plays, seeks and writes no more: the session's core may be another source's by now.
void ReplaySource::play()
{
    if (m_stopped)
        return;
    if (m_atEnd)
        seekFromStart(0);
    m_playing = true;
    reanchor();
    updateTimer();
    emit playingChanged(true);
}

void ReplaySource::pause()
{
    m_playing = false;
    updateTimer();
    emit playingChanged(false);
}

void ReplaySource::setSpeed(int speed)
{
    m_speed = speed;
    // The new speed must count from here only. Anchored at 10000 with 2000 ms gone at 1×, the
    // replay is at 12000; with the old anchor, 4× would jump to 10000 + 2000 * 4 = 18000.
    reanchor();
    updateTimer();
}

void ReplaySource::seek(qint64 ms)
{
    if (m_stopped)
        return;
    ms = std::clamp<qint64>(ms, 0, durationMs());
    if (ms < m_positionMs)
        seekFromStart(ms);
    else
        seekForward(ms);
}

void ReplaySource::seekFromStart(qint64 ms)
{
    restart();
    seekForward(ms);
}

void ReplaySource::seekForward(qint64 ms)
{
    m_target = ms;
    m_seekFromMs = m_positionMs;
    m_seekWork.start();
    updateTimer();
}

void ReplaySource::setOutputFileName(const QString &fileName)
{
    if (m_stopped)
        return;
    m_outputName = fileName;
    // The position is passed by value before restart zeroes it, and decoding up to it again fills
    // the new file.
    seekFromStart(m_positionMs);
}

void ReplaySource::finishSeek()
{
    while (m_target && !m_stopped)
        pump();
}

void ReplaySource::pump()
{
    QElapsedTimer work;
    work.start();
    const qint64 limit = dueMs();
    bool more = true;
    while (more && work.elapsed() < SliceMs) {
        for (int i = 0; i < RecordsPerCheck && more; ++i)
            more = decodeNext(limit);
    }
    if (m_exhausted) {
        reachEnd();
        return;
    }
    if (more) {
        if (m_target)
            emit seekProgress(m_positionMs - m_seekFromMs, *m_target - m_seekFromMs, m_seekWork.elapsed());
        reportPosition(false);
        return;
    }
    // Caught up: the next record lies beyond the time due.
    m_positionMs = std::max(m_positionMs, limit);
    if (m_target) {
        m_target.reset();
        // The wall time spent seeking must not count as playing time.
        reanchor();
        updateTimer();
        reportPosition(true);
        emit seekFinished();
        return;
    }
    reportPosition(false);
}

// False when the next record lies beyond `limitMs` or none is left; a record
// stamped before the position (time went back) plays at once, in file order.
bool ReplaySource::decodeNext(qint64 limitMs)
{
    // A record read too early waits here for a later call, since the reader has already moved past
    // it.
    if (!m_pending) {
        CaptureReader::Record record;
        if (!m_reader->next(record)) {
            m_exhausted = true;
            return false;
        }
        m_pending = record;
    }
    if (m_pending->receivedMs > limitMs && m_pending->receivedMs > m_positionMs)
        return false;
    const CaptureReader::Record record = *m_pending;
    m_pending.reset();
    // Set before decoding, as the core's time of day reads it. It may go back while the position
    // does not: stamps 900 then 700 give clock 700 and position 900.
    m_clockMs = record.receivedMs;
    m_positionMs = std::max(m_positionMs, record.receivedMs);
    if (m_target)
        m_sink.decodeRecordedQuietly(record.bytes, record.receivedMs);
    else
        m_sink.decodeRecorded(record.bytes, record.receivedMs);
    return true;
}

qint64 ReplaySource::dueMs() const
{
    if (m_target)
        return *m_target;
    if (!m_playing)
        return m_positionMs;
    // Fastest is 0, so as a factor it would hold the replay at the anchor.
    if (m_speed == Fastest)
        return std::numeric_limits<qint64>::max();
    // With the anchor at 10000, 250 ms gone and speed 4 this gives 11000.
    return std::min(m_anchorMs + m_anchorWall.elapsed() * m_speed, durationMs());
}

void ReplaySource::reanchor()
{
    m_anchorMs = m_positionMs;
    m_anchorWall.start();
}

void ReplaySource::reachEnd()
{
    // State is settled before the first signal, so a handler that asks finds the replay at its
    // end, neither seeking nor playing; the two local flags remember what to announce.
    m_atEnd = true;
    m_positionMs = std::max(m_positionMs, durationMs());
    const bool seeking = m_target.has_value();
    m_target.reset();
    const bool wasPlaying = m_playing;
    m_playing = false;
    updateTimer();
    reportPosition(true);
    if (seeking)
        emit seekFinished();
    if (wasPlaying)
        emit playingChanged(false);
    emit finished();
}

void ReplaySource::updateTimer()
{
    if (m_stopped || (!m_target && (!m_playing || m_atEnd))) {
        m_timer.stop();
        return;
    }
    // An interval of 0 runs pump again as soon as the event loop has handled its waiting events.
    m_timer.setInterval(m_target || m_speed == Fastest ? 0 : PlayIntervalMs);
    if (!m_timer.isActive())
        m_timer.start();
}

void ReplaySource::reportPosition(bool force)
{
    if (!force && m_lastReport.isValid() && m_lastReport.elapsed() < ReportIntervalMs)
        return;
    m_lastReport.start();
    emit positionChanged(m_positionMs);
}
