#pragma once

#include "LocalClock.h"
#include "decode/DecoderEvents.h"
#include "decode/TelemetryDecoder.h"
#include "output/OutputFile.h"
#include "output/TelemetryTableModel.h"
#include "output/TemplateOutputWriter.h"
#include "records/LiveValues.h"
#include "records/TelemetryRecordStore.h"

#include <QDateTime>
#include <QString>

class TelemetryView;

// The telemetry core of one program run: decoder, record store, table and
// output file, wired in the order one received byte sets them off. It knows
// no widget; the window shows what it reports through TelemetryView.
class TelemetryCore : private DecoderEvents
{
public:
    explicit TelemetryCore(TelemetryView &view);

    void ProcessByte(quint8 b, int count) { m_decoder.ProcessByte(b, count); }
    void decodeChunk(QByteArrayView chunk) { m_decoder.decodeChunk(chunk); }

    // Output start of a connection whose port is set up: the output file is
    // re-created and the template captured.
    void startOutput(const QString &fileName, const QString &templateText,
                     const QDateTime &now = QDateTime::currentDateTime());
    // The current text of the output file edit; an empty text stops the writes.
    void setTelemetryFileName(const QString &fileName) { m_telemetryFileName = fileName; }

    qint64 MsCounter() const { return m_msCounter; }
    void setMsCounter(qint64 ms) { m_msCounter = ms; }

    const QString &TemplateText() const { return m_templateText; }
    const QString &OutputLine() const { return m_outputLine; }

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

    void presentRecord(qint64 index);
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
    qint64 m_msCounter = 0;
};
