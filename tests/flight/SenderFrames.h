#pragma once

// Hub frames written "ID:value[@ms]" (ID in hex, value in decimal or one
// hemisphere letter) for the sender tests, 10 ms apart unless timed.

#include "HubFrameScript.h"
#include "flight/FlightState.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace senderframes {

inline qint64 feed(FlightState &state, const QString &frames, qint64 startMs = 0)
{
    return HubFrameScript::play(frames, startMs, [&state](const HubFrameSample &frame) { state.hubFrame(frame); });
}

// A cell frame's word: index in the first byte's high half, 1/500 V in twelve bits.
inline int cellWord(int index, double volts)
{
    const int steps = int(std::lround(volts * 500));
    return qint16(quint16((index << 4 | steps >> 8) | (steps & 0xFF) << 8));
}

inline QString repeated(const QString &frames, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << frames;
    return list.join(u' ');
}

// A GPS update near Moscow with a fix, as the senders send it.
inline const QString HomeFix = QStringLiteral("13:5545 1B:2000 23:N 12:3737 1A:5000 22:E");

} // namespace senderframes
