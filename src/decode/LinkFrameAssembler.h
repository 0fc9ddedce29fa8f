#pragma once

#include "LinkFrame.h"

#include <QtGlobal>

// Cuts the raw byte stream into link frames and undoes the link's own 0x7D
// escaping. The hub's 0x5D pairs are left alone: they belong to the sensor hub
// stream and are undone by HubDecoder, where a pair split across two link
// frames can still be recognised.
class LinkFrameAssembler
{
public:
    enum class Note : quint8 { None, Escape7D5E, Escape7D5D, BadFormat };

    struct Result
    {
        bool started = false;  // this byte opened a frame
        bool complete = false; // LinkPos reached 11; frame() holds the frame
        Note note = Note::None;
    };

    // The usual byte, after neither a delimiter nor an escape and not closing
    // a frame: stored when inside a frame, and true. False, with nothing
    // changed, for any other byte, which then takes feed().
    bool feedOrdinary(quint8 b)
    {
        if (m_prevByte == Delimiter || m_prevByte == LinkEscape || m_linkPos == FrameLength - 1)
            return false;
        if (m_linkPos > 0)
            m_frame.m_slots[m_linkPos++] = b;
        return true;
    }

    // Frame start, store, escape pairs, bad format and the completion test for
    // one byte. PrevByte is left to commitByte(), so that a call that fails
    // later keeps the previous byte as it was. Inline: it runs for every byte.
    Result feed(quint8 b)
    {
        Result result;
        int *const cell = m_frame.m_slots.data();

        if (m_prevByte == Delimiter && (b == LinkFrame::TypeLinkStatus || b == LinkFrame::TypeUserData)) {
            cell[0] = Delimiter;
            m_linkPos = 1;
            result.started = true;
        }
        // LinkPos stays within 1 to 10 here: it is reset on reaching 11, and
        // an escape pair takes back the position it would have advanced.
        if (m_linkPos > 0) {
            if (m_prevByte == LinkEscape && (b == 0x5E || b == 0x5D)) {
                cell[m_linkPos - 1] = b ^ 0x20;
                cell[m_linkPos] = 0;
                result.note = b == 0x5E ? Note::Escape7D5E : Note::Escape7D5D;
            } else {
                cell[m_linkPos++] = b;
                if (m_linkPos == FrameLength) {
                    if (b != Delimiter) {
                        cell[0] = 0;
                        cell[1] = 0;
                        cell[2] = 0;
                        cell[11] = 0;
                        result.note = Note::BadFormat;
                    }
                    m_linkPos = 0;
                    result.complete = true;
                }
            }
        }
        return result;
    }
    void commitByte(quint8 b) { m_prevByte = b; }
    void clearFrame() { m_frame.clear(); }

    const LinkFrame &frame() const { return m_frame; }
    int linkPos() const { return m_linkPos; }
    int prevByte() const { return m_prevByte; }

private:
    friend class FrameLoop;

    static constexpr int Delimiter = 0x7E;
    static constexpr int LinkEscape = 0x7D;
    static constexpr int FrameLength = 11;

    LinkFrame m_frame;
    int m_linkPos = 0;
    int m_prevByte = 0;
};
