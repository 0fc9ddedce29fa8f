#pragma once

#include "LinkFrame.h"
#include "RangeCheckError.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>

// HubDecoder's rules for a decoder nobody watches byte by byte: the same
// sensor frames, subscriber frames, log lines and overflow for the same user
// bytes, with the state (HubDecoder's and HubFrameFinder's) held in locals
// for the length of a link frame. The sink has HubDecoder's three calls.
class HubBatchDecoder
{
public:
    // Throws RangeCheckError as HubDecoder does, leaving the state as it leaves its own.
    template <typename Sink> void decodeUserData(const LinkFrame &frame, Sink &sink)
    {
        State s = m_state;
        const int valid = std::min(frame[2], UserBytesPerFrame);
        for (int i = 0; i < valid; ++i) {
            const int byte = frame[FirstUserSlot + i];
            if (Q_UNLIKELY(s.escapePending)) {
                s.escapePending = false;
                if (byte == 0x3E || byte == 0x3D) {
                    sink.hubLogLine(byte == 0x3E ? QStringLiteral("получена последовательность 5D3E")
                                                 : QStringLiteral("получена последовательность 5D3D"));
                    data(s, byte ^ 0x60);
                    continue;
                }
                data(s, HubEscape);
            }
            if (byte == HubEscape)
                s.escapePending = true;
            else if (byte == Delimiter)
                delimiter(s, sink);
            else
                data(s, byte);
        }
        m_state = s;
    }

    int hubFrameCount() const { return m_state.hubFrameCount; }

private:
    static constexpr int Delimiter = 0x5E;
    static constexpr int HubEscape = 0x5D;
    static constexpr int FirstUserSlot = 4;
    static constexpr int UserBytesPerFrame = 6;
    static constexpr int FirstNonDataId = 0x32;
    static constexpr int LastFinderId = 0x3F;
    static constexpr int ClosingPos = 5;
    static constexpr int HubFrameSize = 45;

    // Both frames close on a delimiter right after three bytes, which are
    // then the last three unstuffed bytes; so one register holds them for
    // both, and each frame keeps only its position.
    struct State
    {
        quint32 last = 0;  // the last three unstuffed bytes, the newest lowest
        int hubPos = 0;    // the record path's frame: bytes taken, 0 outside one
        int finderPos = -1; // the subscribers' finder: -1 outside a frame, 0 after a delimiter, then bytes taken
        int hubFrameCount = -1;
        bool prevWasDelimiter = false;
        bool escapePending = false;
    };

    static int dataId(quint32 last) { return int((last >> 16) & 0xFF); }
    static qint16 value(quint32 last) { return qint16(((last >> 8) & 0xFF) | ((last & 0xFF) << 8)); }

    Q_ALWAYS_INLINE void data(State &s, int byte)
    {
        s.last = (s.last << 8) | quint8(byte);
        if (unsigned(s.finderPos) < 3)
            s.finderPos = s.finderPos == 0 && byte > LastFinderId ? -1 : s.finderPos + 1;
        else
            s.finderPos = -1;
        if (byte < FirstNonDataId && s.prevWasDelimiter)
            s.hubPos = 1;
        if (s.hubPos > 0)
            store(s);
        s.prevWasDelimiter = false;
    }

    template <typename Sink> Q_ALWAYS_INLINE void delimiter(State &s, Sink &sink)
    {
        const bool found = s.finderPos == 3;
        s.finderPos = 0;
        if (found)
            sink.hubFrameFound(dataId(s.last), value(s.last));
        if (s.hubPos > 0)
            store(s);
        s.prevWasDelimiter = true;
        if (s.hubPos == ClosingPos) {
            s.hubPos = 0;
            ++s.hubFrameCount;
            sink.sensorFrame(dataId(s.last), value(s.last));
        }
        s.last = (s.last << 8) | Delimiter;
    }

    Q_ALWAYS_INLINE void store(State &s)
    {
        if (Q_UNLIKELY(s.hubPos >= HubFrameSize))
            overflow(s);
        ++s.hubPos;
    }

    // Nothing but a new start would ever close this frame.
    [[noreturn]] Q_NEVER_INLINE void overflow(State &s)
    {
        s.hubPos = 0;
        m_state = s;
        throw RangeCheckError();
    }

    State m_state;
};
