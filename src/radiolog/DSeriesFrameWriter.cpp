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
    if (byte == 0x7E || byte == LinkEscape) {
        m_out.append(char(LinkEscape));
        m_out.append(char(byte ^ 0x20));
    } else {
        m_out.append(char(byte));
    }
}

void DSeriesFrameWriter::appendHubByte(int byte)
{
    if (byte == HubDelimiter || byte == HubEscape) {
        m_hub.append(char(HubEscape));
        m_hub.append(char(byte ^ 0x60));
    } else {
        m_hub.append(char(byte));
    }
}

void DSeriesFrameWriter::linkFrame(int a1, int a2, int uplinkRssi, int downlinkRssi)
{
    flushHub();
    m_out.append(FrameStart);
    m_out.append(char(TypeLinkStatus));
    for (int byte : {byteOf(a1), byteOf(a2), byteOf(uplinkRssi), byteOf(downlinkRssi), 0, 0, 0, 0})
        appendLinkByte(byte);
    m_out.append(FrameStart);
}

void DSeriesFrameWriter::hubValue(int dataId, qint16 value)
{
    if (m_hub.isEmpty())
        m_hub.append(char(HubDelimiter));
    appendHubByte(dataId);
    appendHubByte(quint16(value) & 0xFF);
    appendHubByte(quint16(value) >> 8);
    m_hub.append(char(HubDelimiter));
}

void DSeriesFrameWriter::flushHub()
{
    for (qsizetype at = 0; at < m_hub.size(); at += UserBytesPerFrame) {
        const qsizetype count = qMin<qsizetype>(UserBytesPerFrame, m_hub.size() - at);
        m_out.append(FrameStart);
        m_out.append(char(TypeUserData));
        appendLinkByte(int(count));
        appendLinkByte(0);
        for (qsizetype i = 0; i < UserBytesPerFrame; ++i)
            appendLinkByte(i < count ? quint8(m_hub[at + i]) : 0);
        m_out.append(FrameStart);
    }
    m_hub.clear();
}

QByteArray DSeriesFrameWriter::take()
{
    flushHub();
    QByteArray out;
    out.swap(m_out);
    return out;
}
