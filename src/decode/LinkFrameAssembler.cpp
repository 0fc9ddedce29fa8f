/*
 * Builds link frames byte by byte, storing each byte first and then correcting for escape pairs
 * and a wrong closing byte.
 */
#include "LinkFrameAssembler.h"

namespace {
constexpr int Delimiter = 0x7E;
constexpr int LinkEscape = 0x7D;
constexpr int FrameLength = 11;
} // namespace

LinkFrameAssembler::Result LinkFrameAssembler::feed(quint8 b)
{
    Result result;

    if (m_prevByte == Delimiter && (b == LinkFrame::TypeLinkStatus || b == LinkFrame::TypeUserData)) {
        m_frame.set(0, Delimiter);
        m_frame.set(1, b);
        m_linkPos = 1;
        result.started = true;
    }

    if (m_linkPos > 0) {
        m_frame.set(m_linkPos, b);
        ++m_linkPos;

        if (m_prevByte == LinkEscape && (b == 0x5E || b == 0x5D)) {
            // With 0x7D in slot 4, 0x5E has just landed in slot 5; slot 4 becomes 0x7E and slot 5
            // is cleared for the next byte.
            --m_linkPos;
            m_frame.set(m_linkPos - 1, b ^ 0x20);
            m_frame.set(m_linkPos, 0);
            result.note = b == 0x5E ? Note::Escape7D5E : Note::Escape7D5D;
        }
    }

    // Zeroing the type makes a bad frame match neither frame type, though it is still reported
    // complete.
    if (m_linkPos == FrameLength && b != Delimiter) {
        m_frame.set(0, 0);
        m_frame.set(1, 0);
        m_frame.set(2, 0);
        m_frame.set(11, 0);
        result.note = Note::BadFormat;
    }

    if (m_linkPos == FrameLength) {
        m_linkPos = 0;
        result.complete = true;
    }
    return result;
}
