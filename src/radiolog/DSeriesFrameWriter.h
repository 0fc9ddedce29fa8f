#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <string>

// The bytes a D-series receiver sends for what it heard: link frames
// (0x7E 0xFE A1 A2 RSSI RSSI, four spare bytes, 0x7E) and the sensor hub's
// frames (0x5E ID low high) carried six bytes at a time in user-data frames
// (0x7E 0xFD count, a spare byte, six bytes, 0x7E). 0x5E and 0x5D inside the
// hub stream, and 0x7E and 0x7D inside a link frame, are stuffed as their
// protocols stuff them.
class DSeriesFrameWriter
{
public:
    void linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi);
    void hubValue(int dataId, qint16 value);
    // Everything written since the last take(), the hub bytes in user-data frames.
    QByteArray take();

private:
    static constexpr int UserBytesPerFrame = 6;

    void appendLinkByte(int byte);
    void appendHubByte(int byte);
    void flushHub();

    // std::string: its appends are inlined, and a log makes several hundred a line.
    std::string m_out;
    std::string m_hub;
};
