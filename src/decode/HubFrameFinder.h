#pragma once

#include <QtGlobal>

#include <array>

// Finds every sensor frame of IDs 0x00 to 0x3F in the unstuffed hub byte
// stream, for the subscribers. It runs beside the record path's own frame
// state and never changes it: that path opens frames for IDs below 0x32 only,
// with rules of its own for overlong frames.
class HubFrameFinder
{
public:
    static constexpr int LastDataId = 0x3F;

    // Any byte but a delimiter: the data ID, the value's two bytes, or one
    // too many, which leaves the frame.
    void feedData(int byte)
    {
        if (unsigned(m_pos) < 3) {
            m_bytes[m_pos] = quint8(byte);
            m_pos = m_pos == 0 && byte > LastDataId ? -1 : m_pos + 1;
        } else {
            m_pos = -1;
        }
    }
    // A 0x5E that arrived as itself. True when it closes a frame, whose data
    // ID and value are then dataId() and value().
    bool feedDelimiter()
    {
        const bool complete = m_pos == 3;
        m_pos = 0;
        return complete;
    }

    int dataId() const { return m_bytes[0]; }
    qint16 value() const { return qint16(m_bytes[1] | (m_bytes[2] << 8)); }

private:
    int m_pos = -1;                  // -1 outside a frame, 0 after a delimiter, then bytes of the frame taken
    std::array<quint8, 3> m_bytes{}; // data ID, value low, value high
};
