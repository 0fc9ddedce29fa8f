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
// HubFrameFinder's) are one state of a table made from those rules, so a byte
// costs a lookup; and as both close on a delimiter right after three bytes,
// one register of the last three bytes holds the data ID and value for both.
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
        bool escapePending = m_state.escapePending;
        const int valid = std::min(frame[2], UserBytesPerFrame);
        for (int i = 0; i < valid; ++i) {
            const int byte = quint8(frame[FirstUserSlot + i]);
            if (Q_UNLIKELY(escapePending || byte == HubEscape)) {
                if (!escapePending) {
                    escapePending = true;
                    continue;
                }
                escapePending = false;
                if (byte == 0x3E || byte == 0x3D) {
                    sink.hubLogLine(byte == 0x3E ? QStringLiteral("получена последовательность 5D3E")
                                                 : QStringLiteral("получена последовательность 5D3D"));
                    // A data byte, though its value may be a delimiter's.
                    step(at, last, byte ^ 0x60, OtherData, sink);
                    continue;
                }
                step(at, last, HubEscape, OtherData, sink);
                if (byte == HubEscape) {
                    escapePending = true;
                    continue;
                }
            }
            step(at, last, byte, Table.classOf[byte], sink);
        }
        m_state.at = at;
        m_state.last = last;
        m_state.escapePending = escapePending;
    }

    int hubFrameCount() const { return m_state.hubFrameCount; }

private:
    static constexpr int Delimiter = 0x5E;
    static constexpr int HubEscape = 0x5D;
    static constexpr int FirstUserSlot = 4;
    static constexpr int UserBytesPerFrame = 6;

    struct State
    {
        int at = 0;       // the table's state (times ClassCount): both frames' positions and the delimiter before
        quint32 last = 0; // the last three bytes, the newest lowest
        int hubFrameCount = -1;
        bool escapePending = false;
    };

    // The byte classes the rules tell apart: data IDs of the record path, of
    // the finder only, any other data byte, and a delimiter.
    enum Class : quint8 { RecordId, FinderId, OtherData, DelimiterByte, ClassCount };
    // A table entry: the next state and what happens on the way.
    static constexpr quint16 StateMask = 0x7FF;
    static constexpr quint16 Found = 0x800;     // the finder's frame is complete
    static constexpr quint16 Closed = 0x1000;   // the record path's frame is complete
    static constexpr quint16 Overflow = 0x2000; // the record path's frame outgrew HubFrame

    struct Tables
    {
        std::array<quint8, 256> classOf{};
        std::array<quint16, 512 * ClassCount> next{};
    };
    static const Tables Table;
    static quint16 transition(int state, int byteClass);

    // HubDecoder's order: the finder's frame, then the overflow or the record.
    template <typename Sink>
    Q_ALWAYS_INLINE void step(int &at, quint32 &last, int byte, int byteClass, Sink &sink)
    {
        const quint16 entry = Table.next[at + byteClass];
        const quint32 before = last;
        at = entry & StateMask;
        last = (last << 8) | quint32(byte);
        if (Q_LIKELY(!(entry & (Found | Closed | Overflow))))
            return;
        if (entry & Found)
            sink.hubFrameFound(dataId(before), value(before));
        if (entry & Closed) {
            ++m_state.hubFrameCount;
            sink.sensorFrame(dataId(before), value(before));
        }
        if (Q_UNLIKELY(entry & Overflow))
            overflow(at, last);
    }

    [[noreturn]] Q_NEVER_INLINE void overflow(int at, quint32 last)
    {
        m_state.at = at;
        m_state.last = last;
        m_state.escapePending = false;
        throw RangeCheckError();
    }

    static int dataId(quint32 last) { return int((last >> 16) & 0xFF); }
    static qint16 value(quint32 last) { return qint16(((last >> 8) & 0xFF) | ((last & 0xFF) << 8)); }

    State m_state;
};
