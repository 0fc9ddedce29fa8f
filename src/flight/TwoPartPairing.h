#pragma once

#include <QtGlobal>

#include <optional>

// Pairs the two frames of a two-part hub value: the whole part (before the
// decimal point, or the first half of a date or time) and the frame that
// completes it. Every known sender (the FrSky hub's own sensors, Betaflight,
// ArduPilot) sends the completing frame right after its whole part, so the
// two pair only when they are adjacent in the stream and at most WindowMs
// apart: a whole part never pairs with an older or later frame. A whole part
// not completed that way is dropped, unless its quantity has sent no
// completing frame all connection long (ArduPilot sends the course that way):
// then it stands alone.
class TwoPartPairing
{
public:
    static constexpr qint64 WindowMs = 100;

    struct Pair
    {
        int wholeId = 0;
        qint16 whole = 0;
        qint16 part = 0;
        bool hasPart = false;
        qint64 timeMs = 0;
    };

    // Feeds every hub frame in stream order; returns the pair this frame
    // completes, or the lone whole part it shows will stay alone.
    std::optional<Pair> feed(int dataId, qint16 value, qint64 timeMs);
    void reset() { *this = TwoPartPairing(); }

private:
    struct Pending
    {
        int wholeId = 0;
        qint16 value = 0;
        qint64 timeMs = 0;
    };

    std::optional<Pending> m_pending;
    quint64 m_partSeen = 0; // bit per whole ID: a completing frame came this connection
};
