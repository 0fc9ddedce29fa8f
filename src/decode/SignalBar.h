#pragma once

#include <QtGlobal>

// Position and self-adjusting maximum of one RSSI bar. The shown position is
// what the bar can display: never above its maximum, and set before the
// maximum moves, so a jump above the old maximum shows as "old of new" until
// the next frame.
class SignalBar
{
public:
    explicit SignalBar(int position, int maximum = 115) : m_shown(position), m_maximum(maximum) {}

    void update(int value)
    {
        m_shown = value < m_maximum ? value : m_maximum;
        if (m_maximum < value)
            m_maximum = value;
        // value < maximum / 2, exactly, in integers.
        if (2 * qint64(value) < m_maximum)
            m_maximum = value;
        if (m_shown > m_maximum)
            m_shown = m_maximum;
    }

    int shownPosition() const { return m_shown; }
    int maximum() const { return m_maximum; }

private:
    int m_shown;
    int m_maximum;
};
