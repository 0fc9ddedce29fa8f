#pragma once

#include "LocalClock.h"
#include "RecordObserver.h"
#include "decode/DecoderEvents.h"
#include "decode/TelemetryDecoder.h"
#include "output/OutputFile.h"
#include "output/TelemetryTableModel.h"
#include "output/TemplateOutputWriter.h"
#include "records/LiveValues.h"
#include "records/TelemetryRecordStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class TelemetrySubscriber;
class TelemetryView;

// The telemetry core of one program run: decoder, record store, table and
// output file, wired in the order one received byte sets them off. It knows
// no widget; the window shows what it reports through TelemetryView.
//
// Beside those display texts the core publishes the numbers it decodes, every
// hub frame and every link status frame stamped with its receive time, to any
// number of TelemetrySubscribers: a plain observer list, called in the order
// of subscription, on the core's thread, right where decoding finds them.
class TelemetryCore : private DecoderEvents
{
public:
    // Milliseconds of a clock that never goes back.
    using Clock = std::function<qint64()>;
    static qint64 monotonicMs();

    explicit TelemetryCore(TelemetryView &view, Clock clock = &TelemetryCore::monotonicMs);

    // The core's clock now.
    qint64 now() const { return m_monotonic(); }

    void addSubscriber(TelemetrySubscriber *subscriber);
    void removeSubscriber(TelemetrySubscriber *subscriber);
    // One observer of presented records (null: none).
    void setRecordObserver(RecordObserver *observer) { m_recordObserver = observer; }
    // The table's time of day; a replay gives the recording's own.
    void setLocalClock(LocalClock clock) { m_clock = std::move(clock); }
    // A core outliving the source of its clock is handed one that does not.
    void setMonotonicClock(Clock clock) { m_monotonic = std::move(clock); }

    // Frames decoded outside decodeChunk are stamped by the clock as they complete.
    void ProcessByte(quint8 b, int count) { m_decoder.ProcessByte(b, count); }
    // Everything found in the chunk is stamped with one receive time: the
    // clock's now, or the time a recording gives.
    void decodeChunk(QByteArrayView chunk);
    void decodeChunk(QByteArrayView chunk, qint64 receivedMs);
    // The same for a chunk nobody watches byte by byte (a replay's seek),
    // through TelemetryDecoder::decodeChunkQuietly: the hub counter comes once a chunk.
    void decodeChunkQuietly(QByteArrayView chunk, qint64 receivedMs);

    // Output start of a connection whose port is set up: the output file is
    // re-created and the template captured.
    void startOutput(const QString &fileName, const QString &templateText,
                     const QDateTime &now = QDateTime::currentDateTime());
    // The current text of the output file edit; an empty text stops the writes.
    void setTelemetryFileName(const QString &fileName) { m_telemetryFileName = fileName; }
    // For a file being decoded (a replay, the command line), never a live
    // port: records reach the output file in batches (OutputFile::setBuffered).
    // Switching it off writes what is held.
    void setBufferedOutput(bool buffered);
    // Writes what the output file holds, logging a failure as a record's write would.
    void flushOutput();

    // MsCounter: the ms since the output start of the connection, read from
    // the core's clock (or a recording's stamps) in steps of 10.
    qint64 msCounter() const;
    // Runs from `startedMs` of the core's clock.
    void startMsCounter(qint64 startedMs);
    // Holds the counter at its value now, or at `ms`.
    void stopMsCounter();
    void setMsCounter(qint64 ms);

    const QString &outputLine() const { return m_outputLine; }

    TelemetryDecoder &decoder() { return m_decoder; }
    const TelemetryRecordStore &records() const { return m_records; }
    TelemetryTableModel &table() { return m_table; }
    const OutputFile &outputFile() const { return m_outputFile; }

private:
    void streamText(QLatin1StringView text) override;
    void logLine(const QString &line) override;
    void linkStatusChanged(const LinkStatus &status) override;
    void sensorFrame(int dataId, int value) override;
    void packetDumpLine(const QString &line) override;
    void linkFrameDone() override;
    void hubFrameCount(int count) override;
    void hubFrame(int dataId, qint16 value) override;
    void linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi) override;
    qint64 receiveTime() const;

    void presentRecord(qint64 index);
    void notifyPresented(qint64 index, const TTelemetryRecord &record);
    void WriteOutputLine(const TTelemetryRecord &record);

    TelemetryView &m_view;
    TelemetryDecoder m_decoder{*this};
    TelemetryRecordStore m_records;
    LiveValues m_liveValues;
    TelemetryTableModel m_table;
    TemplateOutputWriter m_writer;
    OutputFile m_outputFile;
    LocalClock m_clock;
    QString m_templateText;
    QString m_outputLine;
    QString m_telemetryFileName;
    qint64 m_msCounter = 0;     // the held value
    qint64 m_msCounterStart = -1; // when running
    Clock m_monotonic;
    std::vector<TelemetrySubscriber *> m_subscribers;
    RecordObserver *m_recordObserver = nullptr;
    qint64 m_chunkTimeMs = -1; // the receive time of the chunk being decoded, -1 outside one
};
