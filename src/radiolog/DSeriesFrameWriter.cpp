/*
 * Builds a D-series byte stream in two layers. Hub values are stuffed into `m_hub`, then
 * flushHub() cuts that stream into user-data frames and stuffs their contents again for the link.
 * Link frames and take() flush the hub first, so `m_out` keeps the order of the calls.
 */
#include "DSeriesFrameWriter.h"

namespace {

constexpr char FrameStart = 0x7E;
constexpr int LinkEscape = 0x7D;
constexpr int HubDelimiter = 0x5E;
constexpr int HubEscape = 0x5D;
constexpr int TypeLinkStatus = 0xFE;
constexpr int TypeUserData = 0xFD;

int byteOf(int value)
{
    return qBound(0, value, 255);
}

} // namespace

void DSeriesFrameWriter::appendLinkByte(int byte)
{
    // A raw 0x7E would end the frame early: it goes out as 0x7D 0x5E, and 0x7D as 0x7D 0x5D.
    if (byte == 0x7E || byte == LinkEscape) {
        m_out.push_back(char(LinkEscape));
        m_out.push_back(char(byte ^ 0x20));
    } else {
        m_out.push_back(char(byte));
    }
}

void DSeriesFrameWriter::appendHubByte(int byte)
{
    if (byte == HubDelimiter || byte == HubEscape) {
        m_hub.push_back(char(HubEscape));
        m_hub.push_back(char(byte ^ 0x60));
    } else {
        m_hub.push_back(char(byte));
    }
}

void DSeriesFrameWriter::linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi)
{
    flushHub();
    m_out.push_back(FrameStart);
    m_out.push_back(char(TypeLinkStatus));
    for (int byte : {byteOf(a1), byteOf(a2), byteOf(uplinkRssi), byteOf(downlinkRssi), 0, 0, 0, 0})
        appendLinkByte(byte);
    m_out.push_back(FrameStart);
}

void DSeriesFrameWriter::hubValue(int dataId, qint16 value)
{
    // A value's closing delimiter also opens the next value, so two unstuffed values take 9 bytes,
    // not 10.
    if (m_hub.empty())
        m_hub.push_back(char(HubDelimiter));
    appendHubByte(dataId);
    appendHubByte(quint16(value) & 0xFF);
    appendHubByte(quint16(value) >> 8);
    m_hub.push_back(char(HubDelimiter));
}

void DSeriesFrameWriter::flushHub()
{
    for (std::size_t at = 0; at < m_hub.size(); at += UserBytesPerFrame) {
        // Those 9 bytes make frames with counts 6 and 3. The cut ignores value borders, and even
        // an escape pair may straddle two frames.
        const std::size_t count = qMin<std::size_t>(UserBytesPerFrame, m_hub.size() - at);
        m_out.push_back(FrameStart);
        m_out.push_back(char(TypeUserData));
        appendLinkByte(int(count));
        appendLinkByte(0);
        // Frames have a fixed length before stuffing; zeros fill the last one and the count tells
        // them from data.
        for (std::size_t i = 0; i < UserBytesPerFrame; ++i)
            appendLinkByte(i < count ? quint8(m_hub[at + i]) : 0);
        m_out.push_back(FrameStart);
    }
    m_hub.clear();
}

QByteArray DSeriesFrameWriter::take()
{
    flushHub();
    const QByteArray out(m_out.data(), qsizetype(m_out.size()));
    m_out.clear();
    return out;
}
