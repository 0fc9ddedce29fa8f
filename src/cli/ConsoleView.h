#pragma once

#include "core/TelemetryView.h"

#include <QString>

#include <functional>

// The session's view on a terminal: the log goes to standard error, without
// the record lines (the output file has them) and the decoder's notes about
// single frames; its complaints about the stream are counted.
class ConsoleView : public TelemetryView
{
public:
    // Gives the core's current record line, so it can be told from other log lines.
    using RecordLine = std::function<const QString &()>;

    void setRecordLine(RecordLine line) { m_recordLine = std::move(line); }

    void AddLogLine(const QString &text) override;
    void appendStreamText(QLatin1StringView) override {}
    void showLinkStatus(const LinkStatus &) override {}
    void appendPacketDumpLine(const QString &) override {}
    void showLiveValues(const LiveValues::Texts &) override {}
    void showHubFrameCount(int) override {}

    qint64 streamErrors() const { return m_streamErrors; }

private:
    static bool isFrameNote(const QString &text);
    static bool isStreamError(const QString &text);

    RecordLine m_recordLine;
    qint64 m_streamErrors = 0;
};
