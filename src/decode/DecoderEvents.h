#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

class QString;
class LinkStatus;

// What decoding one byte reports, in the order ProcessByte fixes.
class DecoderEvents
{
public:
    virtual ~DecoderEvents() = default;
    virtual void streamText(QLatin1StringView text) = 0;
    virtual void logLine(const QString &line) = 0;
    virtual void linkStatusChanged(const LinkStatus &status) = 0;
    // Returns nothing: the record store keeps its own account of what it started.
    virtual void sensorFrame(int dataId, int value) = 0;
    virtual void packetDumpLine(const QString &line) = 0;
    // After a complete link frame, once its packet dump has run.
    virtual void linkFrameDone() = 0;
    virtual void hubFrameCount(int count) = 0;

    // The numbers beside the texts: every hub frame of IDs 0x00 to 0x3F, and
    // every link status frame's raw bytes (frame slots 2 to 5).
    virtual void hubFrame(int /*dataId*/, qint16 /*value*/) {}
    virtual void linkFrame(int /*a1*/, int /*a2*/, int /*uplinkRssi*/, int /*downlinkRssi*/) {}
};
