#pragma once

#include "LocalClock.h"
#include "TelemetryCore.h"
#include "decode/HubBatchDecoder.h"
#include "decode/LinkFrameAssembler.h"
#include "decode/LinkStatus.h"
#include "decode/TelemetrySubscriber.h"
#include "output/OutputFile.h"
#include "output/TelemetryTableModel.h"
#include "output/TemplateOutputWriter.h"
#include "records/TelemetryRecordStore.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <climits>
#include <memory>
#include <vector>

class RecordObserver;
class TelemetrySubscriber;
class TelemetryView;

// The telemetry core for work nobody watches byte by byte: a file decoded
// for an export, a survey or a replay's catch-up. It gives what
// TelemetryCore gives for the same bytes (the frames to subscribers, the
// records, the output file, the presented records, the log lines) without
// the window's per-byte contract: no stream text, packet dump, hub counter,
// link status or live values, and the link texts are made only when a
// record takes them. The table is kept only when asked for, and the records
// only when something needs them.
class BatchCore
{
public:
    using Clock = TelemetryCore::Clock;

    // Only the view's AddLogLine is called.
    BatchCore(TelemetryView &view, Clock clock);
    ~BatchCore();

    void addSubscriber(TelemetrySubscriber *subscriber);
    void setRecordObserver(RecordObserver *observer) { m_recordObserver = observer; }
    void setLocalClock(LocalClock clock) { m_clock = std::move(clock); }
    // Without records the sensor frames reach the subscribers only (default on).
    void setRecordsKept(bool kept) { m_recordsKept = kept; }
    // Without history records() holds only the records being presented (default on).
    void setRecordHistoryKept(bool kept) { m_records.setHistoryKept(kept); }
    // A table beside the records, filled as TelemetryCore fills its own (default off).
    void setTableKept(bool kept);

    // Everything found in the chunk is stamped with `receivedMs`.
    void decodeChunk(QByteArrayView chunk, qint64 receivedMs);

    // As TelemetryCore's.
    void startOutput(const QString &fileName, const QString &templateText,
                     const QDateTime &now = QDateTime::currentDateTime());
    // Onto an open descriptor, named `name` in the messages.
    bool startOutputOn(int descriptor, const QString &name, const QString &templateText);
    void setTelemetryFileName(const QString &fileName) { m_telemetryFileName = fileName; }
    void setBufferedOutput(bool buffered);
    void flushOutput();
    qint64 msCounter() const;
    void startMsCounter(qint64 startedMs) { m_msCounterStart = startedMs; }

    const QString &outputLine() const { return m_outputLine; }
    const TelemetryRecordStore &records() const { return m_records; }
    // Null unless kept.
    const TelemetryTableModel *table() const { return m_table.get(); }
    const OutputFile &outputFile() const { return m_outputFile; }
    int hubFrameCount() const { return m_hub.hubFrameCount(); }

private:
    struct FrameSink;
    struct HubSink
    {
        BatchCore &core;

        void sensorFrame(int dataId, int value) { core.sensorFrame(dataId, value); }
        void hubFrameFound(int dataId, qint16 value) { core.hubFrame(dataId, value); }
        void hubLogLine(const QString &line);
    };

    void linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi);
    void hubFrame(int dataId, qint16 value);
    void sensorFrame(int dataId, int value);
    void linkFrameDone();
    void logNote(LinkFrameAssembler::Note note, quint8 b);
    void logRangeError(const char *what);
    bool presents() const;
    void presentRecord(qint64 index);
    void present(qint64 index, const TTelemetryRecord &record);
    qint64 receiveTime() const { return m_chunkTimeMs >= 0 ? m_chunkTimeMs : m_monotonic(); }

    TelemetryView &m_view;
    Clock m_monotonic;
    LinkFrameAssembler m_assembler;
    HubBatchDecoder m_hub;
    LinkStatus m_linkStatus;
    std::array<int, 4> m_link{}; // a1, a2, RSSI TX, RSSI RX of the last link status frame
    bool m_linkPending = false;  // ... not yet looked at by a sensor frame
    std::array<int, 4> m_applied{INT_MIN, INT_MIN, INT_MIN, INT_MIN}; // the values m_linkStatus's texts show
    TelemetryRecordStore m_records;
    std::unique_ptr<TelemetryTableModel> m_table;
    TemplateOutputWriter m_writer;
    OutputFile m_outputFile;
    LocalClock m_clock;
    QString m_templateText;
    QString m_outputLine;
    QString m_telemetryFileName;
    qint64 m_msCounterStart = -1;
    std::vector<TelemetrySubscriber *> m_subscribers;
    RecordObserver *m_recordObserver = nullptr;
    qint64 m_chunkTimeMs = -1;
    bool m_recordsKept = true;
    // Members rather than locals of the loop: a local whose address reaches
    // a call gets the stack protector's check on every chunk and frame.
    HubSink m_hubSink{*this};
    HubFrameSample m_hubSample{};
    LinkFrameSample m_linkSample{};
};
