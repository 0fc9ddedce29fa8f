#include "HubDecoder.h"

#include "RangeCheckError.h"
#include "SensorFrameSink.h"

void HubDecoder::decodeUserData(const LinkFrame &frame, SensorFrameSink &sink)
{
    decodeUserDataTo(frame, sink);
}

void HubDecoder::overflow()
{
    // Nothing but a new start would ever close this frame.
    m_hubPos = 0;
    throw RangeCheckError();
}

QString HubDecoder::pairLine(int byte)
{
    return byte == 0x3E ? QStringLiteral("получена последовательность 5D3E")
                        : QStringLiteral("получена последовательность 5D3D");
}
