#pragma once

#include <QtGlobal>

class QString;

// Receives what the hub decoder finds, in stream order.
class SensorFrameSink
{
public:
    virtual ~SensorFrameSink() = default;
    // A sensor frame of the record path (IDs below 0x32).
    virtual void sensorFrame(int dataId, int value) = 0;
    // Every sensor frame of IDs 0x00 to 0x3F, found beside the record path.
    virtual void hubFrameFound(int dataId, qint16 value) = 0;
    virtual void hubLogLine(const QString &line) = 0;
};
