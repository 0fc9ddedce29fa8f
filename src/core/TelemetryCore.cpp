/*
 * Turns the decoder's events into what a run displays, records and writes out. A decodeChunk call
 * pins one receive time, and the decoder then calls back into the private overrides as it works
 * through the bytes: texts go straight to the view, frame numbers to the subscribers, sensor
 * values to the record store. When a link frame completes, the records started by then pass
 * through the table, the output line, the file and the observer. Sample stamps and the counter
 * both read receiveTime, so they agree within a chunk, while file appends and flushes take the
 * monotonic clock itself.
 */
#include "TelemetryCore.h"

#include "TelemetryView.h"
#include "decode/TelemetrySubscriber.h"

#include <algorithm>
#include <chrono>

namespace {

// The counter advanced in steps of its 10 ms timer once; kept for the files that rely on it.
constexpr qint64 MsCounterStep = 10;

// Restores the chunk time however decoding the chunk ends.
class ChunkTime
{
public:
    ChunkTime(qint64 &slot, qint64 value) : m_slot(slot) { m_slot = value; }
    // Goes back to -1, not to the value found at construction, so chunks must not be nested on one
    // slot.
    ~ChunkTime() { m_slot = -1; }
    ChunkTime(const ChunkTime &) = delete;
    ChunkTime &operator=(const ChunkTime &) = delete;

private:
    qint64 &m_slot;
};

} // namespace

qint64 TelemetryCore::monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TelemetryCore::TelemetryCore(TelemetryView &view, Clock clock) : m_view(view), m_monotonic(std::move(clock)) {}

void TelemetryCore::addSubscriber(TelemetrySubscriber *subscriber)
{
    // Null is ignored, and so is a second subscription, which would deliver each frame twice.
    if (subscriber && std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end())
        m_subscribers.push_back(subscriber);
}

void TelemetryCore::removeSubscriber(TelemetrySubscriber *subscriber)
{
    // Not to be called from a subscriber's callback: the delivery loops are iterating over this
    // vector.
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), subscriber), m_subscribers.end());
}

void TelemetryCore::decodeChunk(QByteArrayView chunk)
{
    decodeChunk(chunk, m_monotonic());
}

void TelemetryCore::decodeChunk(QByteArrayView chunk, qint64 receivedMs)
{
    const ChunkTime stamp(m_chunkTimeMs, receivedMs);
    m_decoder.decodeChunk(chunk);
}

void TelemetryCore::decodeChunkQuietly(QByteArrayView chunk, qint64 receivedMs)
{
    const ChunkTime stamp(m_chunkTimeMs, receivedMs);
    m_decoder.decodeChunkQuietly(chunk);
}

qint64 TelemetryCore::msCounter() const
{
    if (m_msCounterStart < 0)
        return m_msCounter;
    // Clamped at 0 for a receive time before the start, then rounded down: a start of 1000 and a
    // receive time of 1237 give 237, returned as 230.
    const qint64 elapsed = std::max<qint64>(0, receiveTime() - m_msCounterStart);
    return elapsed - elapsed % MsCounterStep;
}

void TelemetryCore::startMsCounter(qint64 startedMs)
{
    m_msCounterStart = startedMs;
}

void TelemetryCore::stopMsCounter()
{
    // Read before the start is cleared; afterwards msCounter() would return the old held value.
    m_msCounter = msCounter();
    m_msCounterStart = -1;
}

void TelemetryCore::setMsCounter(qint64 ms)
{
    m_msCounter = ms;
    m_msCounterStart = -1;
}

qint64 TelemetryCore::receiveTime() const
{
    // A negative chunk time counts as none, so a chunk stamped below 0 gets the clock's time
    // instead.
    return m_chunkTimeMs >= 0 ? m_chunkTimeMs : m_monotonic();
}

void TelemetryCore::hubFrame(int dataId, qint16 value)
{
    if (m_subscribers.empty())
        return;
    // Built once, so that all subscribers see the same receive time.
    const HubFrameSample sample{dataId, value, receiveTime()};
    for (TelemetrySubscriber *subscriber : m_subscribers)
        subscriber->hubFrame(sample);
}

void TelemetryCore::linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi)
{
    if (m_subscribers.empty())
        return;
    const LinkFrameSample sample{a1, a2, uplinkRssi, downlinkRssi, receiveTime()};
    for (TelemetrySubscriber *subscriber : m_subscribers)
        subscriber->linkFrame(sample);
}

void TelemetryCore::startOutput(const QString &fileName, const QString &templateText, const QDateTime &now)
{
    for (const QString &line : m_outputFile.start(fileName, now))
        m_view.AddLogLine(line);
    m_templateText = templateText;
}

void TelemetryCore::setBufferedOutput(bool buffered)
{
    // What is held is written while the file is still in buffered mode.
    if (!buffered)
        flushOutput();
    m_outputFile.setBuffered(buffered);
}

void TelemetryCore::flushOutput()
{
    const QString line = m_outputFile.flush(m_monotonic());
    if (!line.isEmpty())
        m_view.AddLogLine(line);
}

void TelemetryCore::streamText(QLatin1StringView text)
{
    m_view.appendStreamText(text);
}

void TelemetryCore::logLine(const QString &line)
{
    m_view.AddLogLine(line);
}

void TelemetryCore::linkStatusChanged(const LinkStatus &status)
{
    m_view.showLinkStatus(status);
}

void TelemetryCore::sensorFrame(int dataId, int value)
{
    // The record gets the link texts as they stand at this sensor value.
    m_records.StoreSensorValue(dataId, value, m_decoder.linkStatus().texts());
}

void TelemetryCore::packetDumpLine(const QString &line)
{
    m_view.appendPacketDumpLine(line);
}

void TelemetryCore::linkFrameDone()
{
    // Every record started in this link frame is presented, in order; the
    // live view needs to show only the newest.
    if (m_records.startedRecords().empty())
        return;
    m_view.showLiveValues(m_liveValues.update(m_records.currentRecord()));
    for (const qint64 index : m_records.startedRecords())
        presentRecord(index);
    // Only after the loop, which walks this very list; left uncleared, the same records would be
    // presented again with the next link frame.
    m_records.clearStartedRecords();
}

void TelemetryCore::hubFrameCount(int count)
{
    m_view.showHubFrameCount(count);
}

void TelemetryCore::presentRecord(qint64 index)
{
    const QTime now = m_clock.now();
    if (index == m_records.currentRecordIndex()) {
        m_table.FillTableColumn(index, m_records.currentRecord(), msCounter(), now);
        WriteOutputLine(m_records.currentRecord());
        notifyPresented(index, m_records.currentRecord());
    } else {
        // An older record is fetched once and kept in a local for all three steps.
        const TTelemetryRecord record = m_records.record(index);
        m_table.FillTableColumn(index, record, msCounter(), now);
        WriteOutputLine(record);
        notifyPresented(index, record);
    }
}

void TelemetryCore::notifyPresented(qint64 index, const TTelemetryRecord &record)
{
    // Runs after WriteOutputLine, so outputLine() already holds this record's line when the
    // observer is called.
    if (m_recordObserver)
        m_recordObserver->recordPresented({index, record, msCounter(), receiveTime()});
}

void TelemetryCore::WriteOutputLine(const TTelemetryRecord &record)
{
    m_writer.fill(m_templateText, record, m_outputLine);
    // The line is made and logged even when no file takes it.
    m_view.AddLogLine(m_outputLine);
    if (m_telemetryFileName.isEmpty() || !m_outputFile.isOpen())
        return;
    // A failure, or the return after one.
    const QString line = m_outputFile.append(m_outputLine, m_monotonic());
    if (!line.isEmpty())
        m_view.AddLogLine(line);
}
