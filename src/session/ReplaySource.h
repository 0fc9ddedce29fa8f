#pragma once

#include "TelemetrySource.h"
#include "capture/CaptureReader.h"
#include "core/LocalClock.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class TelemetrySink;

// Plays a recording into the sink's core with the recording's own stamps,
// as the port would have delivered it: at 1×, 4×, 16× its pace or as fast as
// possible. A timer decodes a slice at a time, so the event loop never waits
// long. The replay has a core of its own, on its clock; seeking back decodes
// again from the start into a fresh one (freshCoreNeeded), so the state at
// any position is the one a straight decode to it gives.
//
// The output file is written only when one is set; it then always holds the
// records up to the position.
class ReplaySource : public TelemetrySource
{
    Q_OBJECT
public:
    // Speed 0 plays as fast as possible.
    static constexpr int Fastest = 0;
    // Work per timer tick before the event loop gets its turn.
    static constexpr int SliceMs = 25;

    ReplaySource(TelemetrySink &sink, std::unique_ptr<CaptureReader> reader, const QString &path,
                 QObject *parent = nullptr);
    ~ReplaySource() override;

    bool ownsCore() const override { return true; }
    // Starts from the beginning, playing at 1×.
    bool start(QString *error) override;
    // The core stays on show with its clocks held where the replay stopped;
    // play, seek and a new output file do nothing from then on.
    void stop() override;
    bool isRunning() const override { return !m_stopped; }
    void play();
    void pause();
    bool isPlaying() const { return m_playing; }
    // 1, 4, 16 or Fastest.
    void setSpeed(int speed);
    int speed() const { return m_speed; }
    // Decodes every record up to `ms`, from the start when `ms` lies behind.
    void seek(qint64 ms);
    bool isSeeking() const { return m_target.has_value(); }
    // Output file for the replay (empty: none); the records so far are written again.
    void setOutputFileName(const QString &fileName);
    const QString &outputFileName() const { return m_outputName; }

    const QString &path() const { return m_path; }
    const CaptureReader &reader() const { return *m_reader; }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_reader->summary().durationMs; }
    bool atEnd() const { return m_atEnd; }
    // The stamp of the last record decoded.
    qint64 lastStampMs() const { return m_clockMs; }
    // The stamp of the record a seek stopped before, once one has.
    std::optional<qint64> nextStampMs() const
    {
        return m_pending ? std::optional<qint64>(m_pending->receivedMs) : std::nullopt;
    }
    // The recording's start, UTC ms since the epoch (0 when unknown).
    qint64 startUtcMs() const { return m_startUtcMs; }
    // The recording's time of day held where the replay is, for a core that outlives it.
    LocalClock stoppedLocalClock() const;

    // Decodes until the current seek is done or the recording ends, without
    // the event loop (tests, benchmarks).
    void finishSeek();

signals:
    void positionChanged(qint64 ms);
    void playingChanged(bool playing);
    // A seek is under way: `doneMs` of `totalMs` replay time decoded so far,
    // after `elapsedMs` of work.
    void seekProgress(qint64 doneMs, qint64 totalMs, qint64 elapsedMs);
    void seekFinished();
    void finished();

private:
    void restart();
    void startOutput();
    void seekFromStart(qint64 ms);
    void seekForward(qint64 ms);
    void pump();
    bool decodeNext(qint64 limitMs);
    qint64 dueMs() const;
    void reanchor();
    void reachEnd();
    void updateTimer();
    void reportPosition(bool force);

    TelemetrySink &m_sink;
    std::unique_ptr<CaptureReader> m_reader;
    const QString m_path;
    QString m_templateText;
    QString m_outputName;
    QString m_createdName; // the output file this replay made
    qint64 m_startUtcMs = 0;

    QTimer m_timer;
    std::optional<CaptureReader::Record> m_pending;
    qint64 m_clockMs = 0;    // the stamp of the read being decoded
    qint64 m_positionMs = 0; // the replay time reached
    bool m_playing = false;
    bool m_atEnd = false;
    bool m_exhausted = false;
    bool m_stopped = false;
    int m_speed = 1;
    QElapsedTimer m_anchorWall;
    qint64 m_anchorMs = 0;

    std::optional<qint64> m_target;
    qint64 m_seekFromMs = 0;
    QElapsedTimer m_seekWork;
    QElapsedTimer m_lastReport;
};
