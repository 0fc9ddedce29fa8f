#pragma once

#include "core/TelemetryView.h"

// A core's view that shows nothing; it only counts what it was asked to show.
struct NullView : TelemetryView
{
    void AddLogLine(const QString &) override { ++calls; }
    void appendStreamText(QLatin1StringView) override { ++calls; }
    void showLinkStatus(const LinkStatus &) override { ++calls; }
    void appendPacketDumpLine(const QString &) override { ++calls; }
    void showLiveValues(const LiveValues::Texts &) override { ++calls; }
    void showHubFrameCount(int) override { ++calls; }
    qint64 calls = 0;
};
