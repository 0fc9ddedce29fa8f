#include "TelemetryCore.h"

#include "TelemetryView.h"

TelemetryCore::TelemetryCore(TelemetryView &view) : m_view(view) {}

void TelemetryCore::startOutput(const QString &fileName, const QString &templateText, const QDateTime &now)
{
    for (const QString &line : m_outputFile.start(fileName, now))
        m_view.AddLogLine(line);
    m_templateText = templateText;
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
    m_view.showLiveValues(m_liveValues.update(m_records.CurrentRecord()));
    for (const qint64 index : m_records.startedRecords())
        presentRecord(index);
    m_records.clearStartedRecords();
}

void TelemetryCore::hubFrameCount(int count)
{
    m_view.showHubFrameCount(count);
}

void TelemetryCore::presentRecord(qint64 index)
{
    const QTime now = m_clock.now();
    if (index == m_records.CurrentRecordIndex()) {
        m_table.FillTableColumn(index, m_records.CurrentRecord(), m_msCounter, now);
        WriteOutputLine(m_records.CurrentRecord());
    } else {
        const TTelemetryRecord record = m_records.record(index);
        m_table.FillTableColumn(index, record, m_msCounter, now);
        WriteOutputLine(record);
    }
}

void TelemetryCore::WriteOutputLine(const TTelemetryRecord &record)
{
    m_writer.fill(m_templateText, record, m_outputLine);
    m_view.AddLogLine(m_outputLine);
    if (m_telemetryFileName.isEmpty() || !m_outputFile.isOpen())
        return;
    const QString failure = m_outputFile.append(m_outputLine);
    if (!failure.isEmpty())
        m_view.AddLogLine(failure);
}
