#pragma once

#include "PtyPair.h"

#include <QByteArray>
#include <QTimer>

// A receiver on a pseudo-terminal: link status frames every 40 ms, as a
// D-series receiver sends them, at the uplink signal last asked for.
class PacedLinkFrames
{
public:
    explicit PacedLinkFrames(PtyPair &pty);

    // One link status frame: A1 and A2 at 100, the two signal strengths.
    static QByteArray frame(int up, int down);

    void send(int up);
    void stop() { m_timer.stop(); }

private:
    PtyPair &m_pty;
    QTimer m_timer;
    int m_up = 0;
};
