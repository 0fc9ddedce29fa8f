/*
 * Runs a session by changing sources and, when needed, cores underneath flight state, diagnosis
 * and curves that outlive both. Bytes from the source reach the link diagnosis first and then the
 * core, whose subscribers bring the flight state and the curves up to date. A port is changed by
 * endConnection and then startConnection; startReplay does both steps itself, and the replay asks
 * for its core through freshCoreNeeded. An ended source stays in m_source until begin puts another
 * in its place. The whole recording's curves are read ahead, at once or by the loader, and tied to
 * the session's own series as twins.
 */
#include "TelemetrySession.h"

#include "ReplaySource.h"
#include "base/PrintableText.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureReader.h"
#include "core/TelemetryView.h"
#include "radiolog/RecordingFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

TelemetrySession::TelemetrySession(TelemetryView &view, QObject *parent)
    : QObject(parent), m_view(view), m_core(std::make_unique<TelemetryCore>(view))
{
    m_diagnosis.setDoubtfulCount([this] { return m_flight.doubtfulValues(); });
    subscribeOwn(*m_core);
    connect(&m_seriesLoader, &RecordingSeriesLoader::progress, this, &TelemetrySession::recordingSeriesProgress);
    connect(&m_seriesLoader, &RecordingSeriesLoader::loaded, this,
            [this](std::shared_ptr<RecordingSeries> series) {
                useRecordingSeries(std::move(series));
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
    m_source.reset();
    // The twins point into m_recordingSeries, which is declared after m_series and therefore
    // destroyed before it.
    m_series.store().setTwin(nullptr);
    m_series.rangeCheck().setTwin(nullptr);
}

void TelemetrySession::addSubscriber(TelemetrySubscriber *subscriber)
{
    // Listed once even if added twice, so that resetCore subscribes it to a fresh core only once.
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
    // After the swap fresh holds the old core, which then lives until this function returns, past
    // coreReplaced.
    m_core.swap(fresh);
    // A recording is its own port, open from its start.
    if (m_source && m_source->ownsCore())
        m_diagnosis.reset(m_core->now());
    else
        m_diagnosis.clear(m_core->now());
    emit coreReplaced();
}

void TelemetrySession::setOutputFileName(const QString &fileName)
{
    m_outputFileName = fileName;
    m_core->setTelemetryFileName(fileName);
}

LinkFigures TelemetrySession::linkFigures()
{
    LinkFigures f = m_diagnosis.figures(m_core->now());
    if (f.lostAtMs >= 0)
        f.lostAt = timeOfDay(f.lostAtMs);
    return f;
}

// A recording's moments are its own time of day, also once its replay has stopped.
QTime TelemetrySession::timeOfDay(qint64 coreMs) const
{
    const auto *recording = qobject_cast<const ReplaySource *>(m_source.get());
    if (recording && recording->startUtcMs() != 0)
        return QDateTime::fromMSecsSinceEpoch(CaptureFormat::utcAt(recording->startUtcMs(), coreMs)).toLocalTime().time();
    // Counted back from the present: with the core at 60000, a moment of 45000 lies 15 seconds
    // before the current time.
    return QDateTime::currentDateTime().addMSecs(coreMs - m_core->now()).time();
}

QString TelemetrySession::captureFileName() const
{
    return m_source ? m_source->captureFileName() : QString();
}

void TelemetrySession::setHandOverInterval(int ms)
{
    m_portSettings.handOverIntervalMs = ms;
    if (PortSource *current = port())
        current->connection().setHandOverInterval(ms);
}

PortSource *TelemetrySession::port() const
{
    return qobject_cast<PortSource *>(m_source.get());
}

bool TelemetrySession::hasReader() const
{
    const PortSource *current = port();
    return current && current->connection().hasReader();
}

bool TelemetrySession::isPortOpen() const
{
    const PortSource *current = port();
    return current && current->connection().isPortOpen();
}

ReplaySource *TelemetrySession::replay() const
{
    auto *current = qobject_cast<ReplaySource *>(m_source.get());
    // A stopped replay stays in m_source but is not returned here, unlike in timeOfDay, which
    // still needs its start time.
    return current && current->isRunning() ? current : nullptr;
}

void TelemetrySession::endConnection()
{
    endSource();
    m_core->stopMsCounter();
}

bool TelemetrySession::startConnection(const QString &portName, QString *error)
{
    return begin(std::make_unique<PortSource>(*this, portName, m_portSettings), error);
}

void TelemetrySession::close()
{
    endSource();
}

// The source that ends stays until `source` replaces it: its core may still be on show.
bool TelemetrySession::begin(std::unique_ptr<TelemetrySource> source, QString *error)
{
    endSource();
    // Asked before the assignment below destroys the old source.
    const bool ownCoreLeft = m_source && m_source->ownsCore();
    m_source = std::move(source);
    // Connected before start, because a replay asks for its first core from there.
    connect(m_source.get(), &TelemetrySource::freshCoreNeeded, this, &TelemetrySession::resetCore);
    if (!m_source->ownsCore()) {
        // A recording's core keeps the recording's clock and records.
        if (ownCoreLeft)
            resetCore();
        startLiveCoreAfresh();
    }
    return m_source->start(error);
}

void TelemetrySession::endSource()
{
    // The source is only stopped, not destroyed; one that has already ended is passed over.
    if (m_source && m_source->isRunning())
        m_source->stop();
}

// A port goes on with the core at hand, so what the last connection left in the counter, flight
// state, diagnosis and curves is cleared here.
void TelemetrySession::startLiveCoreAfresh()
{
    m_core->setMsCounter(0);
    m_flight.reset();
    m_diagnosis.clear(m_core->now());
    m_series.clear();
}

bool TelemetrySession::startReplay(const QString &path, QString *error, const RawTiming &timing)
{
    return startReplay(RecordingFile::open(path, CaptureReader::Format::Detect, timing), path, error);
}

bool TelemetrySession::startReplay(std::unique_ptr<CaptureReader> reader, const QString &path, QString *error)
{
    // Checked first, so a recording that cannot be read leaves the present connection or replay
    // running.
    if (!reader->isValid()) {
        if (error)
            *error = reader->errorText();
        return false;
    }
    endConnection();
    // Comes after endConnection, since ending an earlier replay clears the recording's curves
    // through replayFinished, and before the reader is moved into the new replay. That replay
    // rewinds the reader when it starts, so it can be read through here.
    loadRecordingSeries(*reader, path);
    auto replay = std::make_unique<ReplaySource>(*this, std::move(reader), path);
    connect(replay.get(), &TelemetrySource::ended, this, &TelemetrySession::replayFinished);
    begin(std::move(replay), error);
    emit replayStarted();
    return true;
}

void TelemetrySession::loadRecordingSeries(CaptureReader &reader, const QString &path)
{
    // A load still under way belongs to the last recording; stopping it keeps its curves from
    // arriving for this one.
    m_seriesLoader.stop();
    useRecordingSeries(nullptr);
    const Sender sender = m_flight.sender().choice();
    // At the default of 1 << 20, 1048575 bytes are decoded here and 1048576 go to the loader's
    // thread, which opens the path with a reader of its own.
    if (reader.summary().bytes < m_backgroundLoadFromBytes)
        useRecordingSeries(RecordingSeries::load(reader, sender));
    else
        m_seriesLoader.start(path, reader.rawTiming(), sender);
}

// The replay's reader is in use: the curves come from the file again, on
// their thread, and the old ones stay on show until the new ones are ready.
void TelemetrySession::setSender(Sender sender)
{
    m_flight.setSender(sender);
    // A replay that came from standard input or a pipe cannot be read again by its path, so its
    // curves stay as they are.
    if (ReplaySource *running = replay(); running && QFileInfo(running->path()).isFile())
        m_seriesLoader.start(running->path(), running->reader().rawTiming(), sender);
}

// The replay collects the curves read ahead again as it plays: the day is held once.
void TelemetrySession::useRecordingSeries(std::shared_ptr<RecordingSeries> series)
{
    // The twins are changed first: replacing m_recordingSeries may free the series they pointed
    // into.
    m_series.store().setTwin(series ? &series->store() : nullptr);
    m_series.rangeCheck().setTwin(series ? &series->rangeCheck() : nullptr);
    m_recordingSeries = std::move(series);
}

void TelemetrySession::endReplay()
{
    if (ReplaySource *running = replay())
        running->stop();
}

// The recording's core stays on show, its clocks held where the replay stopped.
void TelemetrySession::replayFinished()
{
    // Stopped before the curves are dropped, so a late result cannot bring them back.
    m_seriesLoader.stop();
    useRecordingSeries(nullptr);
    emit replayEnded();
}

void TelemetrySession::setConnectionState(const QString &text)
{
    emit connectionStateChanged(text);
}

// A source's lines carry names and system texts from outside: shown as the
// command line shows them.
void TelemetrySession::AddLogLine(const QString &text)
{
    m_view.AddLogLine(PrintableText::escaped(text));
}

void TelemetrySession::outputStart()
{
    outputStartAt(m_core->now());
}

void TelemetrySession::outputStartAt(qint64 startedMs)
{
    m_core->startOutput(m_outputFileName, m_templateText);
    m_core->startMsCounter(startedMs);
    m_diagnosis.portOpened(startedMs);
    emit outputStarted();
}

void TelemetrySession::portLost(const QString &reason)
{
    m_diagnosis.portLost(m_core->now());
    emit connectionLost(reason);
}

void TelemetrySession::portBack()
{
    m_diagnosis.portBack(m_core->now());
    emit connectionRestored();
}

void TelemetrySession::readerEnded()
{
    m_core->stopMsCounter();
    emit readerFinished();
}

void TelemetrySession::decodeChunk(const QByteArray &chunk)
{
    // Live bytes come without a stamp here, so the core's present time stands in.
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

void TelemetrySession::decodeRecordedQuietly(QByteArrayView chunk, qint64 receivedMs)
{
    // A seek feeds the diagnosis too: seeking back resets it with the fresh core, so its counts
    // have to be built up again from the records passed.
    m_diagnosis.bytesReceived(chunk, receivedMs);
    m_core->decodeChunkQuietly(chunk, receivedMs);
}
