#pragma once

#include "records/LiveValues.h"

#include <QLatin1StringView>

class LinkStatus;
class QString;

// What the window shows of the telemetry core. Calls arrive on the window's
// thread, in the order the decoding of one byte fixes.
class TelemetryView
{
public:
    virtual ~TelemetryView() = default;
    virtual void AddLogLine(const QString &text) = 0;
    virtual void appendStreamText(QLatin1StringView text) = 0;
    virtual void showLinkStatus(const LinkStatus &status) = 0;
    virtual void appendPacketDumpLine(const QString &line) = 0;
    virtual void showLiveValues(const LiveValues::Texts &texts) = 0;
    virtual void showHubFrameCount(int count) = 0;
};
