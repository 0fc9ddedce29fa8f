#pragma once

#include "RecordingSeries.h"
#include "RecordingSeriesLoader.h"
#include "core/TelemetryCore.h"
#include "diagnosis/LinkDiagnosis.h"
#include "flight/FlightState.h"
#include "serial/HandOverTarget.h"
#include "series/SessionSeries.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CaptureReader;
class CaptureTap;
class CommConnection;
class ReplaySource;
class TelemetrySubscriber;
class TelemetryView;

// One telemetry session: a core and the source of its bytes, either the
// serial connection or the replay of a recording, never both. It routes what
// the reader hands over into the core and starts the output with the file
// name and template it was last given, so the window and the command line
// drive it alike.
class TelemetrySession : public QObject, public HandOverTarget
{
    Q_OBJECT
public:
    explicit TelemetrySession(TelemetryView &view, QObject *parent = nullptr);
    // Stops the reader first: it hands over to this session.
    ~TelemetrySession() override;

    // The current core; resetCore() replaces it, so hold no reference across one.
    TelemetryCore &core() { return *m_core; }
    FlightState &flight() { return m_flight; }
    const FlightState &flight() const { return m_flight; }
    // The link's counts and fault, from the start of the connection or replay.
    const LinkDiagnosis &diagnosis() const { return m_diagnosis; }
    CommConnection &connection() { return *m_connection; }
    // The curves and range check of the current connection or replay, fed
    // by every core; a fresh core starts them again.
    SessionSeries &series() { return m_series; }
    const SessionSeries &series() const { return m_series; }
    // The whole recording being replayed, or null.
    // The whole recording of the replay, for the plots; null until it is
    // decoded. A recording up to backgroundLoadFromBytes() is decoded as the
    // replay starts, a longer one on a thread of its own (recordingSeriesReady()).
    const RecordingSeries *recordingSeries() const { return m_recordingSeries.get(); }
    static constexpr qint64 DefaultBackgroundLoadFromBytes = 1 << 20;
    void setBackgroundLoadFromBytes(qint64 bytes) { m_backgroundLoadFromBytes = bytes; }

    // Subscribers besides the flight state; they stay subscribed to every
    // core the session makes.
    void addSubscriber(TelemetrySubscriber *subscriber);
    void removeSubscriber(TelemetrySubscriber *subscriber);
    // A fresh core and flight state on `clock`. coreReplaced() comes while
    // the old core still lives, so a view can move to the new table first.
    void resetCore(TelemetryCore::Clock clock = &TelemetryCore::monotonicMs);

    // The output file and template the next output start uses. An empty file
    // name stops the writes at once.
    void setOutputFileName(const QString &fileName);
    void setTemplateText(const QString &templateText) { m_templateText = templateText; }
    const QString &outputFileName() const { return m_outputFileName; }
    const QString &templateText() const { return m_templateText; }
    // Each connection's received bytes go to a new capture in this folder;
    // an empty folder captures nothing.
    void setCaptureFolder(const QString &folder) { m_captureFolder = folder; }
    const QString &captureFolder() const { return m_captureFolder; }
    // The current connection's capture once its reader has created it.
    QString captureFileName() const;

    // A change of port, in two steps. The first ends the connection or the
    // replay, carrying out what the reader handed over, and closes the port.
    void endConnection();
    // The second logs "запускаю поток", resets MsCounter and starts a reader
    // on `portName`. False with the system's text when the reader cannot be created.
    bool startConnection(const QString &portName, QString *error);
    // Window close: ends the connection and the replay.
    void close();

    // Plays a recording instead of the port, which is closed first; false
    // with the reader's reason when the file cannot be read.
    bool startReplay(const QString &path, QString *error);
    void endReplay();
    // The running replay, or null.
    ReplaySource *replay() const { return m_replay.get(); }

    // HandOverTarget
    void setConnectionState(const QString &text) override;
    void AddLogLine(const QString &text) override;
    void outputStart() override;
    void outputStartAt(qint64 startedMs) override;
    void portLost(const QString &reason) override;
    void portBack() override;
    void readerEnded() override;
    void decodeChunk(const QByteArray &chunk) override;
    void decodeStampedChunk(const QByteArray &chunk, qint64 receivedMs) override;
    // A replay's record, through the same path as the port's bytes.
    void decodeRecorded(QByteArrayView chunk, qint64 receivedMs);
    // The same while nobody watches byte by byte (a replay's seek).
    void decodeRecordedQuietly(QByteArrayView chunk, qint64 receivedMs);

signals:
    void connectionStateChanged(const QString &text);
    // The output of a connection has started; MsCounter runs from here.
    void outputStarted();
    // The port failed while reading and is being tried again, or came back:
    // the connection goes on.
    void connectionLost(const QString &reason);
    void connectionRestored();
    // The reader has ended, on its own or when asked.
    void readerFinished();
    void coreReplaced();
    void replayStarted();
    void replayEnded();
    void recordingSeriesProgress(int percent);
    void recordingSeriesReady();

private:
    void subscribeOwn(TelemetryCore &core);
    void loadRecordingSeries(CaptureReader &reader, const QString &path);

    TelemetryView &m_view;
    std::unique_ptr<TelemetryCore> m_core;
    FlightState m_flight;
    LinkDiagnosis m_diagnosis;
    SessionSeries m_series{m_flight};
    std::shared_ptr<RecordingSeries> m_recordingSeries;
    RecordingSeriesLoader m_seriesLoader;
    qint64 m_backgroundLoadFromBytes = DefaultBackgroundLoadFromBytes;
    std::vector<TelemetrySubscriber *> m_subscribers;
    std::unique_ptr<CommConnection> m_connection;
    std::unique_ptr<ReplaySource> m_replay;
    std::shared_ptr<CaptureTap> m_tap;
    bool m_replayCore = false; // the core was made for a replay
    QString m_outputFileName;
    QString m_templateText;
    QString m_captureFolder;
};
