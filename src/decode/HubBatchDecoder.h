#pragma once

#include "LinkFrame.h"
#include "RangeCheckError.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>

// HubDecoder's rules for a decoder nobody watches byte by byte: the same
// sensor frames, subscriber frames, log lines and overflow for the same user
// bytes. Both of HubDecoder's frames (the record path's and its
// HubFrameFinder's) and its pending 0x5D are one state of a table made from
// those rules, so a byte costs a lookup; and as both frames close on a
// delimiter right after three bytes, one register of the last three bytes
// holds the data ID and value for both.
// The sink has HubDecoder's three calls.
class HubBatchDecoder
{
public:
    // Throws RangeCheckError as HubDecoder does, leaving the state as it leaves its own.
    template <typename Sink> void decodeUserData(const LinkFrame &frame, Sink &sink)
    {
        // In locals, so that they stay in registers between the sink's calls.
        int at = m_state.at;
        quint32 last = m_state.last;
        const int valid = std::min(frame[2], UserBytesPerFrame);
        for (int i = 0; i < valid; ++i) {
            const int byte = quint8(frame[FirstUserSlot + i]);
            const int byteClass = Table.classOf[byte];
            quint32 entry = Table.next[at + byteClass];
            if (Q_UNLIKELY(entry & AfterEscape)) {
                at -= ClassCount;
                if (byte == 0x3E || byte == 0x3D) {
                    logPair(byte, sink);
                    // A data byte, though its value may be a delimiter's.
                    take(Table.next[at + OtherData], at, last, byte ^ 0x60, sink);
                    continue;
                }
                take(Table.next[at + OtherData], at, last, HubEscape, sink);
                entry = Table.next[at + byteClass];
            }
            take(entry, at, last, byte, sink);
        }
        m_state.at = at;
        m_state.last = last;
    }

    int hubFrameCount() const { return m_state.hubFrameCount; }

private:
    static constexpr int Delimiter = 0x5E;
    static constexpr int HubEscape = 0x5D;
    static constexpr int FirstUserSlot = 4;
    static constexpr int UserBytesPerFrame = 6;

    struct State
    {
        int at = 0;       // the table's state, times ClassCount
        quint32 last = 0; // the last three bytes, the newest lowest
        int hubFrameCount = -1;
    };

    // The byte classes the rules tell apart: data IDs of the record path, of
    // the finder only, any other data byte, a delimiter and the 0x5D of a pair.
    enum Class : quint8 { RecordId, FinderId, OtherData, DelimiterByte, EscapeByte, ClassCount };
    // A table entry: the next state and what happens on the way. A state is
    // both frames' positions, the delimiter flag and the pending 0x5D.
    static constexpr quint32 StateMask = 0x1FFF;
    static constexpr quint32 Found = 1u << 13;       // the finder's frame is complete
    static constexpr quint32 Closed = 1u << 14;      // the record path's frame is complete
    static constexpr quint32 Overflow = 1u << 15;    // the record path's frame outgrew HubFrame
    static constexpr quint32 EscapeOpen = 1u << 16;  // a 0x5D: the next byte decides
    static constexpr quint32 AfterEscape = 1u << 17; // the byte after a 0x5D, taken by hand

    struct Tables
    {
        std::array<quint8, 256> classOf{};
        std::array<quint32, 1024 * ClassCount> next{};
    };
    static const Tables Table;
    static quint32 transition(int state, int byteClass);

    // One byte's entry. HubDecoder's order: the finder's frame, then the
    // overflow or the record.
    template <typename Sink>
    Q_ALWAYS_INLINE void take(quint32 entry, int &at, quint32 &last, int byte, Sink &sink)
    {
        const quint32 before = last;
        at = int(entry & StateMask);
        if (Q_LIKELY(!(entry & (Found | Closed | Overflow | EscapeOpen)))) {
            last = (last << 8) | quint32(byte);
            return;
        }
        // The 0x5D opening a pair is no byte of the stream yet.
        if (entry & EscapeOpen)
            return;
        last = (last << 8) | quint32(byte);
        if (entry & Found)
            sink.hubFrameFound(dataId(before), value(before));
        if (entry & Closed) {
            ++m_state.hubFrameCount;
            sink.sensorFrame(dataId(before), value(before));
        }
        if (Q_UNLIKELY(entry & Overflow))
            overflow(at, last);
    }

    // Out of the loop: a text of its own would need the stack protector's check there.
    template <typename Sink> Q_NEVER_INLINE static void logPair(int byte, Sink &sink)
    {
        sink.hubLogLine(byte == 0x3E ? QStringLiteral("получена последовательность 5D3E")
                                     : QStringLiteral("получена последовательность 5D3D"));
    }

    [[noreturn]] Q_NEVER_INLINE void overflow(int at, quint32 last)
    {
        m_state.at = at;
        m_state.last = last;
        throw RangeCheckError();
    }

    static int dataId(quint32 last) { return int((last >> 16) & 0xFF); }
    static qint16 value(quint32 last) { return qint16(((last >> 8) & 0xFF) | ((last & 0xFF) << 8)); }

    State m_state;
};
