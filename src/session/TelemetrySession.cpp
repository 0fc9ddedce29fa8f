#include "TelemetrySession.h"

#include "CaptureTap.h"
#include "ReplaySource.h"
#include "capture/CaptureReader.h"
#include "core/TelemetryView.h"
#include "serial/CommConnection.h"

#include <algorithm>

TelemetrySession::TelemetrySession(TelemetryView &view, QObject *parent)
    : QObject(parent), m_view(view), m_core(std::make_unique<TelemetryCore>(view)),
      m_connection(std::make_unique<CommConnection>(*this))
{
    m_connection->setReopenOnLoss(true);
    m_diagnosis.setDoubtfulCount([this] { return m_flight.doubtfulValues(); });
    subscribeOwn(*m_core);
    connect(&m_seriesLoader, &RecordingSeriesLoader::progress, this, &TelemetrySession::recordingSeriesProgress);
    connect(&m_seriesLoader, &RecordingSeriesLoader::loaded, this,
            [this](std::shared_ptr<RecordingSeries> series) {
                m_recordingSeries = std::move(series);
                emit recordingSeriesReady();
            });
}

// The flight state first: the series read it after it has taken each frame.
void TelemetrySession::subscribeOwn(TelemetryCore &core)
{
    core.addSubscriber(&m_flight);
    core.addSubscriber(&m_diagnosis);
    for (TelemetrySubscriber *subscriber : m_series.subscribers())
        core.addSubscriber(subscriber);
}

TelemetrySession::~TelemetrySession()
{
    m_replay.reset();
    m_connection.reset();
}

void TelemetrySession::addSubscriber(TelemetrySubscriber *subscriber)
{
    if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end())
        m_subscribers.push_back(subscriber);
    m_core->addSubscriber(subscriber);
}

void TelemetrySession::removeSubscriber(TelemetrySubscriber *subscriber)
{
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), subscriber),
                        m_subscribers.end());
    m_core->removeSubscriber(subscriber);
}

void TelemetrySession::resetCore(TelemetryCore::Clock clock)
{
    auto fresh = std::make_unique<TelemetryCore>(m_view, std::move(clock));
    fresh->setTelemetryFileName(m_outputFileName);
    subscribeOwn(*fresh);
    for (TelemetrySubscriber *subscriber : m_subscribers)
        fresh->addSubscriber(subscriber);
    m_flight.reset();
    m_series.clear();
    m_core.swap(fresh);
    m_diagnosis.reset(m_core->now());
    // A replay going back makes its core afresh: still the replay's, with
    // clocks that read the replay and must be taken off it when it ends.
    m_replayCore = m_replay != nullptr;
    emit coreReplaced();
}

void TelemetrySession::setOutputFileName(const QString &fileName)
{
    m_outputFileName = fileName;
    m_core->setTelemetryFileName(fileName);
}

QString TelemetrySession::captureFileName() const
{
    return m_tap ? m_tap->fileName() : QString();
}

void TelemetrySession::endConnection()
{
    endReplay();
    if (m_connection->hasReader())
        m_connection->StopCommThread();
    m_connection->closePort();
    m_core->stopMsCounter();
}

bool TelemetrySession::startConnection(const QString &portName, QString *error)
{
    // A recording's core keeps the recording's clock and records.
    if (m_replayCore)
        resetCore();
    m_view.AddLogLine(QStringLiteral("запускаю поток"));
    m_core->setMsCounter(0);
    m_flight.reset();
    m_diagnosis.reset(m_core->now());
    m_series.clear();
    m_tap.reset();
    if (!m_captureFolder.isEmpty()) {
        m_tap = std::make_shared<CaptureTap>(m_captureFolder);
        m_connection->setReaderTap(m_tap);
    }
    return m_connection->StartCommThread(portName, error);
}

void TelemetrySession::close()
{
    endReplay();
    m_connection->windowClose();
}

bool TelemetrySession::startReplay(const QString &path, QString *error)
{
    auto reader = std::make_unique<CaptureReader>(path);
    if (!reader->isValid()) {
        if (error)
            *error = reader->errorText();
        return false;
    }
    endConnection();
    m_tap.reset();
    loadRecordingSeries(*reader, path);
    m_replay = std::make_unique<ReplaySource>(*this, std::move(reader), path);
    m_replay->start();
    m_replayCore = true;
    emit replayStarted();
    return true;
}

void TelemetrySession::loadRecordingSeries(CaptureReader &reader, const QString &path)
{
    m_seriesLoader.stop();
    m_recordingSeries.reset();
    if (reader.summary().bytes < m_backgroundLoadFromBytes)
        m_recordingSeries = RecordingSeries::load(reader);
    else
        m_seriesLoader.start(path);
}

void TelemetrySession::endReplay()
{
    if (!m_replay)
        return;
    // The recording's core stays on show but its clocks read the replay, which goes now.
    if (m_replayCore) {
        const qint64 positionMs = m_core->now();
        m_core->setMonotonicClock([positionMs] { return positionMs; });
        m_core->setLocalClock(m_replay->stoppedLocalClock());
    }
    m_replay.reset();
    m_seriesLoader.stop();
    m_recordingSeries.reset();
    emit replayEnded();
}

void TelemetrySession::setConnectionState(const QString &text)
{
    emit connectionStateChanged(text);
}

void TelemetrySession::AddLogLine(const QString &text)
{
    m_view.AddLogLine(text);
}

void TelemetrySession::outputStart()
{
    outputStartAt(m_core->now());
}

void TelemetrySession::outputStartAt(qint64 startedMs)
{
    m_core->startOutput(m_outputFileName, m_templateText);
    m_core->startMsCounter(startedMs);
    emit outputStarted();
}

void TelemetrySession::portLost(const QString &reason)
{
    emit connectionLost(reason);
}

void TelemetrySession::portBack()
{
    emit connectionRestored();
}

void TelemetrySession::readerEnded()
{
    m_core->stopMsCounter();
    emit readerFinished();
}

void TelemetrySession::decodeChunk(const QByteArray &chunk)
{
    m_diagnosis.bytesReceived(chunk, m_core->now());
    m_core->decodeChunk(chunk);
}

void TelemetrySession::decodeStampedChunk(const QByteArray &chunk, qint64 receivedMs)
{
    decodeRecorded(chunk, receivedMs);
}

void TelemetrySession::decodeRecorded(QByteArrayView chunk, qint64 receivedMs)
{
    m_diagnosis.bytesReceived(chunk, receivedMs);
    m_core->decodeChunk(chunk, receivedMs);
}
