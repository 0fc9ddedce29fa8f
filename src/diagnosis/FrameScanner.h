#pragma once

#include "LinkCounts.h"

#include <QByteArrayView>

// Tells good link frames from bad ones in the raw bytes, on its own and more
// strictly than the decoder, which keeps the original's lenient rules: a frame
// must close with 0x7E right after its ten bytes, escapes must be 0x7D 0x5E or
// 0x7D 0x5D, and a 0x7E must be followed by a known type or another 0x7E.
class FrameScanner
{
public:
    void scan(QByteArrayView bytes, LinkCounts &counts);
    // A good frame closed in the last scan.
    bool frameClosed() const { return m_frameClosed; }

private:
    enum class State { Hunting, Delimiter, InFrame, Escape };

    State m_state = State::Hunting;
    int m_length = 0; // bytes after the opening 0x7E, escapes undone
    bool m_frameClosed = false;
};
