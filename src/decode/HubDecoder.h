#pragma once

#include "HubDataId.h"
#include "HubFrameFinder.h"
#include "LinkFrame.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>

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
    // The same for any sink with SensorFrameSink's three calls, called
    // directly: the decoder's own path, where a virtual call per sensor frame
    // and per byte would cost more than the decoding.
    template <typename Sink> void decodeUserDataTo(const LinkFrame &frame, Sink &sink)
    {
        // Slot 2 counts the valid user bytes; the rest are stale leftovers.
        const int valid = std::min(frame[2], UserBytesPerFrame);
        for (int i = 0; i < valid; ++i)
            unstuff(frame[FirstUserSlot + i], sink);
    }

    int HubFrameCount() const { return m_hubFrameCount; }
    int HubPos() const { return m_hubPos; }
    bool InHubFrame() const { return m_hubPos > 0; }

private:
    static constexpr int Delimiter = 0x5E;
    static constexpr int HubEscape = 0x5D;
    static constexpr int FirstUserSlot = 4;
    static constexpr int UserBytesPerFrame = 6;
    static constexpr int ClosingPos = 5;

    template <typename Sink> Q_ALWAYS_INLINE void unstuff(int byte, Sink &sink)
    {
        if (m_escapePending) {
            m_escapePending = false;
            if (byte == 0x3E || byte == 0x3D) {
                sink.hubLogLine(pairLine(byte));
                decodeData(byte ^ 0x60);
                return;
            }
            decodeData(HubEscape);
        }
        if (byte == HubEscape)
            m_escapePending = true;
        else if (byte == Delimiter)
            decodeDelimiter(sink);
        else
            decodeData(byte);
    }

    // Of HubFrame only the data ID and the value bytes (slots 1 to 3) are
    // ever read, and a frame closes only after writing all three since its
    // start, so those are all that is kept; the position still counts every
    // byte, for the overflow. The frame is open while the position is not 0.
    //
    // Any byte but a 0x5E that arrived as itself.
    Q_ALWAYS_INLINE void decodeData(int byte)
    {
        m_finder.feedData(byte);
        if (byte < HubDataId::FirstUnrecorded && m_prevWasDelimiter)
            m_hubPos = 1;
        if (m_hubPos > 0)
            store(byte);
        m_prevWasDelimiter = false;
    }

    template <typename Sink> Q_ALWAYS_INLINE void decodeDelimiter(Sink &sink)
    {
        if (m_finder.feedDelimiter())
            sink.hubFrameFound(m_finder.dataId(), m_finder.value());
        if (m_hubPos > 0)
            store(Delimiter);
        m_prevWasDelimiter = true;
        if (m_hubPos == ClosingPos) {
            m_hubPos = 0;
            ++m_hubFrameCount;
            sink.sensorFrame(m_frameBytes[1], qint16(m_frameBytes[2] | (m_frameBytes[3] << 8)));
        }
    }

    void store(int byte)
    {
        if (m_hubPos >= HubFrameSize)
            overflow();
        if (m_hubPos < ClosingPos - 1)
            m_frameBytes[m_hubPos] = quint8(byte);
        ++m_hubPos;
    }

    // Drops the open frame, so that only a new start is needed, and throws.
    [[noreturn]] void overflow();
    static QString pairLine(int byte);

    std::array<quint8, ClosingPos - 1> m_frameBytes{}; // HubFrame slots 0 to 3; slot 0 unused
    int m_hubPos = 0;
    int m_hubFrameCount = -1;
    bool m_prevWasDelimiter = false;
    bool m_escapePending = false;
    HubFrameFinder m_finder;
};
