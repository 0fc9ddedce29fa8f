#pragma once

#include "PortSource.h"
#include "RecordingSeries.h"
#include "RecordingSeriesLoader.h"
#include "TelemetrySink.h"
#include "core/TelemetryCore.h"
#include "diagnosis/LinkDiagnosis.h"
#include "flight/FlightState.h"
#include "series/SessionSeries.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

class CaptureReader;
class ReplaySource;
class TelemetrySource;
class TelemetrySubscriber;
class TelemetryView;

// One telemetry session: a core and the one source of its bytes
// (TelemetrySource): a port (a serial device or a tcp:// network bridge) or
// the replay of a recording. It routes what the source feeds into the core
// and starts the output with the file name and template it was last given,
// so the window and the command line drive it alike.
class TelemetrySession : public QObject, public TelemetrySink
{
    Q_OBJECT
public:
    explicit TelemetrySession(TelemetryView &view, QObject *parent = nullptr);
    // Ends the source first: it hands over to this session.
    ~TelemetrySession() override;

    // The current core; resetCore() replaces it, so hold no reference across one.
    TelemetryCore &core() override { return *m_core; }
    FlightState &flight() { return m_flight; }
    const FlightState &flight() const { return m_flight; }
    // The flight state's sender, and a replay's curves read again by it.
    void setSender(Sender sender);
    // The link's counts and fault, from the start of the connection or replay.
    const LinkDiagnosis &diagnosis() const { return m_diagnosis; }
    // The link's figures now, a lost link's time of day filled in.
    LinkFigures linkFigures();
    // The time of day of a moment on the core's clock: a recording's own
    // when one is on show, as the alarms tell it.
    QTime timeOfDay(qint64 coreMs) const;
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
    const QString &templateText() const override { return m_templateText; }
    // Each connection's received bytes go to a new capture in this folder;
    // an empty folder captures nothing.
    void setCaptureFolder(const QString &folder) { m_portSettings.captureFolder = folder; }
    const QString &captureFolder() const { return m_portSettings.captureFolder; }
    // The reader's pace of hand-over for this and every later port (see
    // CommConnection::setHandOverInterval).
    void setHandOverInterval(int ms);
    // A size the system refuses makes the next startConnection fail; 0 is the default size.
    void setReaderStackSize(uint bytes) { m_portSettings.readerStackSize = bytes; }
    // The current connection's capture once its reader has created it.
    QString captureFileName() const;

    // A change of port, in two steps. The first ends the connection or the
    // replay, carrying out what the reader handed over, and closes the port.
    void endConnection();
    // The second logs "запускаю поток", resets MsCounter and starts a reader
    // on `portName`: a serial device, or a network bridge for tcp://HOST:PORT.
    // False with the system's text when the reader cannot be created.
    bool startConnection(const QString &portName, QString *error);
    // Window close: ends the connection and the replay.
    void close();
    // A port's reader exists, also when it has ended on its own.
    bool hasReader() const;
    // A port source whose port is open now (not lost, not closed).
    bool isPortOpen() const;
    // The source of the core on show, or null before the first; it may have ended.
    TelemetrySource *source() const { return m_source.get(); }

    // Plays a recording instead of the port, which is closed first; false
    // with the reader's reason when the file cannot be read.
    // `timing` for raw bytes, over what their stream shows.
    bool startReplay(const QString &path, QString *error, const RawTiming &timing = {});
    // The same of a recording already read (standard input, a FIFO); `path` names it.
    bool startReplay(std::unique_ptr<CaptureReader> reader, const QString &path, QString *error);
    void endReplay();
    // The running replay, or null.
    ReplaySource *replay() const;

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
    void decodeRecorded(QByteArrayView chunk, qint64 receivedMs) override;
    void decodeRecordedQuietly(QByteArrayView chunk, qint64 receivedMs) override;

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
    bool begin(std::unique_ptr<TelemetrySource> source, QString *error);
    void endSource();
    void startLiveCoreAfresh();
    void loadRecordingSeries(CaptureReader &reader, const QString &path);
    void replayFinished();
    PortSource *port() const;

    TelemetryView &m_view;
    std::unique_ptr<TelemetryCore> m_core;
    FlightState m_flight;
    LinkDiagnosis m_diagnosis;
    SessionSeries m_series{m_flight};
    std::shared_ptr<RecordingSeries> m_recordingSeries;
    RecordingSeriesLoader m_seriesLoader;
    qint64 m_backgroundLoadFromBytes = DefaultBackgroundLoadFromBytes;
    std::vector<TelemetrySubscriber *> m_subscribers;
    PortSource::Settings m_portSettings;
    std::unique_ptr<TelemetrySource> m_source;
    QString m_outputFileName;
    QString m_templateText;
};
