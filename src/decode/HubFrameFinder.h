#pragma once

#include <QtGlobal>

// Finds every sensor frame of IDs 0x00 to 0x3F in the unstuffed hub byte
// stream, for the subscribers. It runs beside the record path's own frame
// state and never changes it: that path opens frames for IDs below 0x32 only,
// with rules of its own for overlong frames.
class HubFrameFinder
{
public:
    static constexpr int LastDataId = 0x3F;

    struct Found
    {
        bool complete = false;
        int dataId = 0;
        qint16 value = 0;
    };

    // `delimiter` is true only for a 0x5E that arrived as itself.
    Found feed(int byte, bool delimiter)
    {
        if (delimiter) {
            const bool complete = m_pos == 3;
            m_pos = 0;
            return {complete, m_id, qint16(m_low | (m_high << 8))};
        }
        switch (m_pos) {
        case 0:
            m_id = byte;
            m_pos = byte <= LastDataId ? 1 : -1;
            break;
        case 1:
            m_low = byte;
            m_pos = 2;
            break;
        case 2:
            m_high = byte;
            m_pos = 3;
            break;
        default:
            m_pos = -1;
            break;
        }
        return {};
    }

private:
    int m_pos = -1; // -1 outside a frame, 0 after a delimiter, then bytes of the frame taken
    int m_id = 0;
    int m_low = 0;
    int m_high = 0;
};
