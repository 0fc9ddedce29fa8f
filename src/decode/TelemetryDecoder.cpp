#include "TelemetryDecoder.h"

#include "DecoderEvents.h"
#include "PacketDump.h"
#include "RangeCheckError.h"

#include <array>

namespace {

// " 0" … " FF": the stream view's text for each byte value, built once.
struct StreamTexts
{
    StreamTexts()
    {
        static constexpr char Digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            char *t = text[b].data();
            t[0] = ' ';
            if (b < 16) {
                t[1] = Digits[b];
                length[b] = 2;
            } else {
                t[1] = Digits[b >> 4];
                t[2] = Digits[b & 0xF];
                length[b] = 3;
            }
        }
    }
    QLatin1StringView at(quint8 b) const { return QLatin1StringView(text[b].data(), length[b]); }

    std::array<std::array<char, 4>, 256> text{};
    std::array<int, 256> length{};
};

const StreamTexts &streamTexts()
{
    static const StreamTexts texts;
    return texts;
}

QString hexByte(quint8 b)
{
    return QString::number(b, 16).toUpper();
}

} // namespace

TelemetryDecoder::TelemetryDecoder(DecoderEvents &events) : m_events(events) {}

void TelemetryDecoder::ProcessByte(quint8 b, int count)
{
    if (m_streamEnabled)
        m_events.streamText(streamTexts().at(b));

    if (count > 1)
        m_events.logLine(QStringLiteral("получено более 1 байта. получено: ") + QString::number(count) +
                         QStringLiteral(" байт"));

    const LinkFrameAssembler::Result result = m_assembler.feed(b);
    // Emptied, not released: the dump line's buffer serves the next frame.
    if (result.started)
        m_packetDumpLine.truncate(0);
    switch (result.note) {
    case LinkFrameAssembler::Note::None:
        break;
    case LinkFrameAssembler::Note::Escape7D5E:
        m_events.logLine(QStringLiteral("получена последовательность 7D5E"));
        break;
    case LinkFrameAssembler::Note::Escape7D5D:
        m_events.logLine(QStringLiteral("получена последовательность 7D5D"));
        break;
    case LinkFrameAssembler::Note::BadFormat:
        m_events.logLine(QStringLiteral("Пакет данных имеет неверный формат: ") + hexByte(b));
        break;
    }

    if (result.complete)
        completeFrame(count);

    m_events.hubFrameCount(m_hub.HubFrameCount());
    m_assembler.commitByte(b);
}

void TelemetryDecoder::completeFrame(int count)
{
    m_packetDumpLine.truncate(0);
    const LinkFrame &frame = m_assembler.frame();

    if (frame.type() == LinkFrame::TypeLinkStatus) {
        m_linkStatus.apply(frame.at(2), frame.at(3), frame.at(4), frame.at(5));
        m_events.linkStatusChanged(m_linkStatus);
        m_events.linkFrame(frame.at(2), frame.at(3), frame.at(4), frame.at(5));
    }
    if (frame.type() == LinkFrame::TypeUserData)
        m_hub.decodeUserData(frame, *this);

    if (PacketDump::selects(m_filters, frame.type())) {
        PacketDump::packetDumpLine(frame, m_packetDumpLine);
        PacketDump::memoLine(count, m_packetDumpLine, m_memoLine);
        m_events.packetDumpLine(m_memoLine);
    }
    m_assembler.clearFrame();
    m_events.linkFrameDone();
}

void TelemetryDecoder::decodeChunk(QByteArrayView chunk)
{
    for (const char c : chunk) {
        try {
            ProcessByte(static_cast<quint8>(c), 1);
        } catch (const RangeCheckError &error) {
            m_events.logLine(QStringLiteral("ERR ON READING: ") + QString::fromUtf8(error.what()));
            return;
        }
    }
}

void TelemetryDecoder::sensorFrame(int dataId, int value)
{
    m_events.sensorFrame(dataId, value);
}

void TelemetryDecoder::hubFrameFound(int dataId, qint16 value)
{
    m_events.hubFrame(dataId, value);
}

void TelemetryDecoder::hubLogLine(const QString &line)
{
    m_events.logLine(line);
}
