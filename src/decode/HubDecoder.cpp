#include "HubDecoder.h"

#include "LinkFrame.h"
#include "RangeCheckError.h"
#include "SensorFrameSink.h"

#include <QString>

#include <algorithm>

namespace {
constexpr int Delimiter = 0x5E;
constexpr int HubEscape = 0x5D;
constexpr int FirstUserSlot = 4;
constexpr int UserBytesPerFrame = 6;
constexpr int FirstNonDataId = 0x32;
constexpr int ClosingPos = 5;
} // namespace

void HubDecoder::decodeUserData(const LinkFrame &frame, SensorFrameSink &sink)
{
    // Slot 2 counts the valid user bytes; the rest are stale leftovers.
    const int valid = std::min(frame.at(2), UserBytesPerFrame);
    for (int i = 0; i < valid; ++i)
        unstuff(frame.at(FirstUserSlot + i), sink);
}

void HubDecoder::unstuff(int byte, SensorFrameSink &sink)
{
    if (m_escapePending) {
        m_escapePending = false;
        if (byte == 0x3E || byte == 0x3D) {
            sink.hubLogLine(byte == 0x3E ? QStringLiteral("получена последовательность 5D3E")
                                         : QStringLiteral("получена последовательность 5D3D"));
            decodeHubByte(byte ^ 0x60, false, sink);
            return;
        }
        decodeHubByte(HubEscape, false, sink);
    }
    if (byte == HubEscape) {
        m_escapePending = true;
        return;
    }
    decodeHubByte(byte, byte == Delimiter, sink);
}

void HubDecoder::decodeHubByte(int byte, bool delimiter, SensorFrameSink &sink)
{
    if (const HubFrameFinder::Found found = m_finder.feed(byte, delimiter); found.complete)
        sink.hubFrameFound(found.dataId, found.value);

    if (byte < FirstNonDataId && m_prevWasDelimiter) {
        m_hubFrame.fill(0);
        m_inHubFrame = true;
        m_hubPos = 1;
        m_hubFrame[0] = Delimiter;
    }

    if (m_inHubFrame) {
        if (m_hubPos >= HubFrameSize) {
            // Nothing but a new start would ever close this frame; drop it.
            m_inHubFrame = false;
            m_hubPos = 0;
            throw RangeCheckError();
        }
        m_hubFrame[m_hubPos++] = byte;
    }

    m_prevWasDelimiter = delimiter;

    if (delimiter && m_hubPos == ClosingPos) {
        m_inHubFrame = false;
        m_hubPos = 0;
        ++m_hubFrameCount;
        const auto value = static_cast<qint16>(m_hubFrame[2] | (m_hubFrame[3] << 8));
        sink.sensorFrame(m_hubFrame[1], value);
    }
}
