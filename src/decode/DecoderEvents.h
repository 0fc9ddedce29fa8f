#pragma once

#include <QLatin1StringView>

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
};
