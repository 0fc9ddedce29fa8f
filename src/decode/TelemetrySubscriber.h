#pragma once

#include <QtGlobal>

// One completed sensor-hub frame: its data ID (0x00–0x3F), its signed 16-bit
// value and the time it was received, in ms of the clock the core was given
// (monotonic for a live port, the capture's stamps for a replay).
struct HubFrameSample
{
    int dataId;
    qint16 value;
    qint64 timeMs;
};

// One link status frame, raw bytes as received. `uplinkRssi` (frame slot 4)
// is the transmitter's signal as the model's receiver hears it;
// `downlinkRssi` (slot 5) is the telemetry downlink as the transmitter module
// hears it.
struct LinkFrameSample
{
    int a1;
    int a2;
    int uplinkRssi;
    int downlinkRssi;
    qint64 timeMs;
};

// A listener for the numbers decoding finds, beside the display texts of the
// original pages. Any number subscribe to one core; each is called on the
// core's thread, in stream order, and must not subscribe or unsubscribe from
// inside a call.
class TelemetrySubscriber
{
public:
    virtual ~TelemetrySubscriber() = default;
    virtual void hubFrame(const HubFrameSample &) {}
    virtual void linkFrame(const LinkFrameSample &) {}
};
