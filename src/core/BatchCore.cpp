/*
 * Decodes chunks of link bytes into records and presents them as they start. decodeChunk runs the
 * frame loop, whose FrameSink sends link status frames to linkFrame and user data frames to the
 * hub decoder. Once a frame is done, the records it started go through present to the table, the
 * log, the output file and the observer. m_chunkTimeMs holds the receive time while a chunk is
 * decoded, and link values wait in m_link until a sensor value needs their texts.
 */
#include "BatchCore.h"

#include "RecordObserver.h"
#include "TelemetryView.h"
#include "decode/FrameLoop.h"
#include "decode/RangeCheckError.h"
#include "decode/TelemetrySubscriber.h"

#include <algorithm>

namespace {

// As TelemetryCore's counter.
constexpr qint64 MsCounterStep = 10;

} // namespace

// What the link layer finds, called directly from its loop.
struct BatchCore::FrameSink
{
    BatchCore &core;

    void note(LinkFrameAssembler::Note note, quint8 b) { core.logNote(note, b); }
    void frameComplete(const LinkFrame &frame);
};

void BatchCore::HubSink::hubLogLine(const QString &line)
{
    core.m_view.AddLogLine(line);
}

Q_ALWAYS_INLINE void BatchCore::FrameSink::frameComplete(const LinkFrame &frame)
{
    const int type = frame.type();
    if (type == LinkFrame::TypeLinkStatus) {
        core.linkFrame(frame[2], frame[3], frame[4], frame[5]);
    } else if (type == LinkFrame::TypeUserData) {
        core.m_hub.decodeUserData(frame, core.m_hubSink);
    }
    // Looked at after the whole frame, since one frame can start more than one record. The check
    // is made here as well as in linkFrameDone, to spare the call for frames that start none.
    if (!core.m_records.startedRecords().empty())
        core.linkFrameDone();
}

BatchCore::BatchCore(TelemetryView &view, Clock clock) : m_view(view), m_monotonic(std::move(clock)) {}

BatchCore::~BatchCore() = default;

void BatchCore::addSubscriber(TelemetrySubscriber *subscriber)
{
    // A null or an already added subscriber is ignored, so nobody is called twice for a frame. The
    // pointer is not owned and must stay valid while chunks are decoded.
    if (subscriber && std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end())
        m_subscribers.push_back(subscriber);
}

void BatchCore::setTableKept(bool kept)
{
    // Turning the table off throws its contents away; turning it on again while it is kept leaves
    // it as it is.
    if (!kept)
        m_table.reset();
    else if (!m_table)
        m_table = std::make_unique<TelemetryTableModel>();
}

void BatchCore::decodeChunk(QByteArrayView chunk, qint64 receivedMs)
{
    m_chunkTimeMs = receivedMs;
    FrameSink sink{*this};
    // A failing byte drops the rest of the chunk, as TelemetryDecoder::decodeChunk does.
    try {
        // Nothing here reads what a frame leaves behind.
        FrameLoop::run<FrameSink, false>(m_assembler, chunk, sink);
    } catch (const RangeCheckError &error) {
        logRangeError(error.what());
    }
    // Reached after a range error too, since the catch above has dealt with it.
    m_chunkTimeMs = -1;
}

// Out of the loop, as logNote: their texts would be the loop's locals.
Q_NEVER_INLINE void BatchCore::logRangeError(const char *what)
{
    m_view.AddLogLine(QStringLiteral("ERR ON READING: ") + QString::fromUtf8(what));
}

Q_NEVER_INLINE void BatchCore::logNote(LinkFrameAssembler::Note note, quint8 b)
{
    // TelemetryDecoder's wording.
    switch (note) {
    case LinkFrameAssembler::Note::None:
        break;
    case LinkFrameAssembler::Note::Escape7D5E:
        m_view.AddLogLine(QStringLiteral("получена последовательность 7D5E"));
        break;
    case LinkFrameAssembler::Note::Escape7D5D:
        m_view.AddLogLine(QStringLiteral("получена последовательность 7D5D"));
        break;
    case LinkFrameAssembler::Note::BadFormat:
        // The byte is shown in upper-case hex without padding: 125 gives 7D and 5 gives 5.
        m_view.AddLogLine(QStringLiteral("Пакет данных имеет неверный формат: ") +
                          QString::number(b, 16).toUpper());
        break;
    }
}

// Inlined into the frame loop, as hubFrame, sensorFrame and frameComplete: a call costs about what they do.
Q_ALWAYS_INLINE void BatchCore::linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi)
{
    // Only noted here. Of several link frames between two stored sensor values the last one counts
    // for the records, while the subscribers get each of them.
    m_link = {a1, a2, uplinkRssi, downlinkRssi};
    m_linkPending = true;
    if (m_subscribers.empty())
        return;
    m_linkSample = {a1, a2, uplinkRssi, downlinkRssi, receiveTime()};
    for (TelemetrySubscriber *subscriber : m_subscribers)
        subscriber->linkFrame(m_linkSample);
}

Q_ALWAYS_INLINE void BatchCore::hubFrame(int dataId, qint16 value)
{
    if (m_subscribers.empty())
        return;
    m_hubSample = {dataId, value, receiveTime()};
    for (TelemetrySubscriber *subscriber : m_subscribers)
        subscriber->hubFrame(m_hubSample);
}

Q_ALWAYS_INLINE void BatchCore::sensorFrame(int dataId, int value)
{
    if (!m_recordsKept)
        return;
    // The texts are made from the last link frame's values when a record takes them.
    // A text depends on its value only: the same values give the same texts.
    bool linkChanged = false;
    if (m_linkPending) {
        m_linkPending = false;
        // Compared with what was last applied, not with the previous frame: if the values went
        // away and came back before a sensor value was stored, the texts still fit and are not
        // made again.
        linkChanged = m_link != m_applied;
        if (linkChanged) {
            m_linkStatus.apply(m_link[0], m_link[1], m_link[2], m_link[3]);
            m_applied = m_link;
        }
    }
    m_records.StoreSensorValue(dataId, value, m_linkStatus.texts(), linkChanged);
}

// Tells whether anything would use a presented record: an observer, the table, a template or an
// open output file. Without one, linkFrameDone skips the formatting.
bool BatchCore::presents() const
{
    return m_recordObserver || m_table || !m_templateText.isEmpty() ||
           (!m_telemetryFileName.isEmpty() && m_outputFile.isOpen());
}

void BatchCore::linkFrameDone()
{
    if (m_records.startedRecords().empty())
        return;
    if (presents()) {
        for (const qint64 index : m_records.startedRecords())
            presentRecord(index);
    }
    // Cleared even when nothing was presented; otherwise the list would grow and old records would
    // be presented later.
    m_records.clearStartedRecords();
}

void BatchCore::presentRecord(qint64 index)
{
    // When a frame started several records, only the last can still be the current one; the others
    // are fetched by their index.
    if (index == m_records.currentRecordIndex())
        present(index, m_records.currentRecord());
    else
        present(index, m_records.record(index));
}

void BatchCore::present(qint64 index, const TTelemetryRecord &record)
{
    if (m_table)
        m_table->FillTableColumn(index, record, msCounter(), m_clock.now());
    // The line must be filled before it is logged and appended, as both take it from m_outputLine.
    m_writer.fill(m_templateText, record, m_outputLine);
    m_view.AddLogLine(m_outputLine);
    if (!m_telemetryFileName.isEmpty() && m_outputFile.isOpen()) {
        // What append returns is a message for the log, empty when there is nothing to tell.
        const QString line = m_outputFile.append(m_outputLine, m_monotonic());
        if (!line.isEmpty())
            m_view.AddLogLine(line);
    }
    if (m_recordObserver)
        m_recordObserver->recordPresented({index, record, msCounter(), receiveTime()});
}

void BatchCore::startOutput(const QString &fileName, const QString &templateText, const QDateTime &now)
{
    for (const QString &line : m_outputFile.start(fileName, now))
        m_view.AddLogLine(line);
    m_templateText = templateText;
}

bool BatchCore::startOutputOn(int descriptor, const QString &name, const QString &templateText)
{
    // The name is needed even though the descriptor is already open: present writes to the file
    // only when the name is not empty.
    m_telemetryFileName = name;
    m_templateText = templateText;
    return m_outputFile.startOn(descriptor);
}

void BatchCore::setBufferedOutput(bool buffered)
{
    // Lines still held are written before buffering is switched off.
    if (!buffered)
        flushOutput();
    m_outputFile.setBuffered(buffered);
}

void BatchCore::flushOutput()
{
    const QString line = m_outputFile.flush(m_monotonic());
    if (!line.isEmpty())
        m_view.AddLogLine(line);
}

qint64 BatchCore::msCounter() const
{
    // A negative start means the counter is not running.
    if (m_msCounterStart < 0)
        return 0;
    // Rounded down to whole steps: started at 1000 and received at 1237, 237 ms have passed and
    // 230 is returned. A receive time before the start counts as 0.
    const qint64 elapsed = std::max<qint64>(0, receiveTime() - m_msCounterStart);
    return elapsed - elapsed % MsCounterStep;
}
