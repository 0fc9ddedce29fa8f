#pragma once

#include "HubFrameFinder.h"

#include <QtGlobal>

#include <array>

class LinkFrame;
class SensorFrameSink;

// Finds sensor frames (0x5E, data ID, value low, value high, 0x5E) in the hub
// byte stream that user-data link frames carry. Only the valid user bytes of a
// frame are part of that stream; the hub's own 0x5D stuffing is undone here
// because a pair may be split across two user-data frames.
class HubDecoder
{
public:
    static constexpr int HubFrameSize = 45;

    // Feeds the valid user bytes of one complete user-data frame. Throws
    // RangeCheckError when an open sensor frame outgrows HubFrame; the open
    // frame is dropped first so that the next sensor frame decodes again.
    void decodeUserData(const LinkFrame &frame, SensorFrameSink &sink);

    int HubFrameCount() const { return m_hubFrameCount; }
    int HubPos() const { return m_hubPos; }
    bool InHubFrame() const { return m_inHubFrame; }

private:
    void unstuff(int byte, SensorFrameSink &sink);
    void decodeHubByte(int byte, bool delimiter, SensorFrameSink &sink);

    std::array<int, HubFrameSize> m_hubFrame{};
    int m_hubPos = 0;
    bool m_inHubFrame = false;
    int m_hubFrameCount = -1;
    bool m_prevWasDelimiter = false;
    bool m_escapePending = false;
    HubFrameFinder m_finder;
};
