#pragma once

#include "decode/TelemetrySubscriber.h"

#include <QByteArray>

class QIODevice;

// One JSON object a line for every hub frame and every link status frame, in
// stream order, each with its receive time:
//   {"time":"2026-12-16T14:03:22.123Z","ms":123,"type":"hub","id":2,"value":25}
//   {"time":"…","ms":130,"type":"link","a1":140,"a2":90,"uplink_rssi":110,"downlink_rssi":111}
// "ms" counts from the start of the recording.
class JsonlExporter : public TelemetrySubscriber
{
public:
    JsonlExporter(QIODevice &device, qint64 startUtcMs);

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;
    // Writes what is kept; false when the device refused.
    bool flush();

private:
    void appendStart(qint64 timeMs, const char *type);
    void appendNumber(const char *key, qint64 value);
    void endLine();

    QIODevice &m_device;
    const qint64 m_startUtcMs;
    QByteArray m_buffer;
    bool m_failed = false;
};
