#pragma once

#include "TelemetryView.h"

#include <QStringList>

// A core's view where nobody looks: it only keeps count of the decoder's
// complaints about the stream (a frame of bad format, a byte out of range).
class SilentView : public TelemetryView
{
public:
    static constexpr int KeptErrors = 10;

    void AddLogLine(const QString &text) override;
    void appendStreamText(QLatin1StringView) override {}
    void showLinkStatus(const LinkStatus &) override {}
    void appendPacketDumpLine(const QString &) override {}
    void showLiveValues(const LiveValues::Texts &) override {}
    void showHubFrameCount(int) override {}

    qint64 streamErrors() const { return m_streamErrors; }
    // The first KeptErrors of them.
    const QStringList &firstErrors() const { return m_firstErrors; }

private:
    qint64 m_streamErrors = 0;
    QStringList m_firstErrors;
};
