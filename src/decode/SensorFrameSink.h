#pragma once

class QString;

// Receives what the hub decoder finds, in stream order.
class SensorFrameSink
{
public:
    virtual ~SensorFrameSink() = default;
    virtual void sensorFrame(int dataId, int value) = 0;
    virtual void hubLogLine(const QString &line) = 0;
};
