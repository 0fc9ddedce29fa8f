#pragma once

#include "SensorValue.h"

#include <cstddef>
#include <cstdint>

namespace dtsim {

// Receives the simulated receiver's output: the serial bytes, and what they
// carry, reported when the decoder on the other side can first know it (a
// sensor frame once the user-data frame holding its closing 0x5E is out, a
// group's truth right after its last frame).
class StreamSink
{
public:
    virtual ~StreamSink() = default;
    virtual void write(const std::uint8_t *data, std::size_t size) = 0;
    virtual void sensorFrameSent(const SensorValue &) {}
    virtual void linkStatusSent(const LinkValues &) {}
    virtual void groupTruthSent(const GroupTruth &) {}
};

} // namespace dtsim
