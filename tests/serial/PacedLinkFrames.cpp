/*
 * Writes a link status frame into the pty at each timer tick, with the uplink value that send()
 * stored last.
 */
#include "PacedLinkFrames.h"

PacedLinkFrames::PacedLinkFrames(PtyPair &pty) : m_pty(pty)
{
    m_timer.setInterval(40);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_pty.write(frame(m_up, 95)); });
}

QByteArray PacedLinkFrames::frame(int up, int down)
{
    QByteArray bytes("\x7E\xFE", 2);
    for (int value : {100, 100, up, down, 0, 0, 0, 0})
        bytes += char(value);
    return bytes + '\x7E';
}

void PacedLinkFrames::send(int up)
{
    m_up = up;
    // Starting a running timer begins the 40 ms wait anew.
    m_timer.start();
}
