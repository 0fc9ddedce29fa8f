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
    enum class Note { None, Escape7D5E, Escape7D5D, BadFormat };

    struct Result
    {
        bool started = false;  // this byte opened a frame
        bool complete = false; // LinkPos reached 11; frame() holds the frame
        Note note = Note::None;
    };

    // Frame start, store, escape pairs, bad format and the completion test for
    // one byte. PrevByte is left to commitByte(), so that a call that fails
    // later keeps the previous byte as it was.
    Result feed(quint8 b);
    void commitByte(quint8 b) { m_prevByte = b; }
    void clearFrame() { m_frame.clear(); }

    const LinkFrame &frame() const { return m_frame; }
    int linkPos() const { return m_linkPos; }
    int prevByte() const { return m_prevByte; }

private:
    LinkFrame m_frame;
    int m_linkPos = 0;
    int m_prevByte = 0;
};
