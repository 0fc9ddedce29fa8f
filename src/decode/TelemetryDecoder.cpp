#include "TelemetryDecoder.h"

#include "DecoderEvents.h"
#include "FrameLoop.h"
#include "PacketDump.h"
#include "RangeCheckError.h"

#include <array>

namespace {

// " 0" … " FF": the stream view's text for each byte value, built at compile time.
struct StreamTexts
{
    constexpr StreamTexts()
    {
        constexpr char Digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            text[b][0] = ' ';
            if (b < 16) {
                text[b][1] = Digits[b];
                length[b] = 2;
            } else {
                text[b][1] = Digits[b >> 4];
                text[b][2] = Digits[b & 0xF];
                length[b] = 3;
            }
        }
    }
    QLatin1StringView at(quint8 b) const { return QLatin1StringView(text[b].data(), length[b]); }

    std::array<std::array<char, 4>, 256> text{};
    std::array<int, 256> length{};
};

constexpr StreamTexts Stream;

QString hexByte(quint8 b)
{
    return QString::number(b, 16).toUpper();
}

} // namespace

// What the hub decoder finds goes straight to the events, without a virtual hop of its own.
struct TelemetryDecoder::HubSink
{
    DecoderEvents &events;
    void sensorFrame(int dataId, int value) { events.sensorFrame(dataId, value); }
    void hubFrameFound(int dataId, qint16 value) { events.hubFrame(dataId, value); }
    void hubLogLine(const QString &line) { events.logLine(line); }
};

TelemetryDecoder::TelemetryDecoder(DecoderEvents &events) : m_events(events) {}

// Inlined into the chunk loop: the call would cost as much as the byte's own
// work, which for most bytes is a store into the frame.
Q_ALWAYS_INLINE void TelemetryDecoder::processByte(quint8 b, int count)
{
    if (m_streamEnabled)
        m_events.streamText(Stream.at(b));

    if (count > 1)
        logCount(count);

    if (!m_assembler.feedOrdinary(b))
        processMarkedByte(b, count);
    m_events.hubFrameCount(m_hub.HubFrameCount());
    m_assembler.commitByte(b);
}

// A byte after a delimiter or an escape, or one closing a frame.
void TelemetryDecoder::processMarkedByte(quint8 b, int count)
{
    const LinkFrameAssembler::Result result = m_assembler.feed(b);
    // Emptied, not released: the dump line's buffer serves the next frame.
    if (result.started && !m_packetDumpLine.isEmpty())
        m_packetDumpLine.truncate(0);
    if (result.note != LinkFrameAssembler::Note::None)
        logNote(result.note, b);

    if (result.complete)
        completeFrame(count);
}

void TelemetryDecoder::ProcessByte(quint8 b, int count)
{
    processByte(b, count);
}

void TelemetryDecoder::logCount(int count)
{
    m_events.logLine(QStringLiteral("получено более 1 байта. получено: ") + QString::number(count) +
                     QStringLiteral(" байт"));
}

void TelemetryDecoder::logNote(LinkFrameAssembler::Note note, quint8 b)
{
    switch (note) {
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
}

void TelemetryDecoder::completeFrame(int count)
{
    if (!m_packetDumpLine.isEmpty())
        m_packetDumpLine.truncate(0);
    const LinkFrame &frame = m_assembler.frame();
    const int type = frame.type();

    if (type == LinkFrame::TypeLinkStatus) {
        m_linkStatus.apply(frame[2], frame[3], frame[4], frame[5]);
        m_events.linkStatusChanged(m_linkStatus);
        m_events.linkFrame(frame[2], frame[3], frame[4], frame[5]);
    } else if (type == LinkFrame::TypeUserData) {
        HubSink sink{m_events};
        m_hub.decodeUserDataTo(frame, sink);
    }

    if (PacketDump::selects(m_filters, type)) {
        PacketDump::packetDumpLine(frame, m_packetDumpLine);
        PacketDump::memoLine(count, m_packetDumpLine, m_memoLine);
        m_events.packetDumpLine(m_memoLine);
    }
    m_assembler.clearFrame();
    m_events.linkFrameDone();
}

void TelemetryDecoder::decodeChunk(QByteArrayView chunk)
{
    // A failing byte drops the rest of the chunk, so one handler serves all of it.
    try {
        for (const char c : chunk)
            processByte(static_cast<quint8>(c), 1);
    } catch (const RangeCheckError &error) {
        m_events.logLine(QStringLiteral("ERR ON READING: ") + QString::fromUtf8(error.what()));
    }
}

// FrameLoop's sink: what completeFrame does, less the packet dump, which is off.
struct TelemetryDecoder::QuietSink
{
    TelemetryDecoder &decoder;

    void note(LinkFrameAssembler::Note note, quint8 b) { decoder.logNote(note, b); }
    void frameComplete(const LinkFrame &frame)
    {
        DecoderEvents &events = decoder.m_events;
        if (!decoder.m_packetDumpLine.isEmpty())
            decoder.m_packetDumpLine.truncate(0);
        const int type = frame.type();
        if (type == LinkFrame::TypeLinkStatus) {
            decoder.m_linkStatus.apply(frame[2], frame[3], frame[4], frame[5]);
            events.linkStatusChanged(decoder.m_linkStatus);
            events.linkFrame(frame[2], frame[3], frame[4], frame[5]);
        } else if (type == LinkFrame::TypeUserData) {
            HubSink sink{events};
            decoder.m_hub.decodeUserDataTo(frame, sink);
        }
        events.linkFrameDone();
    }
};

void TelemetryDecoder::decodeChunkQuietly(QByteArrayView chunk)
{
    if (m_streamEnabled || m_filters.any()) {
        decodeChunk(chunk);
        return;
    }
    if (chunk.isEmpty())
        return;
    QuietSink sink{*this};
    try {
        FrameLoop::run(m_assembler, chunk, sink);
    } catch (const RangeCheckError &error) {
        // A frame that overflows closed none, so the counter is as the byte before left it.
        m_events.hubFrameCount(m_hub.HubFrameCount());
        m_events.logLine(QStringLiteral("ERR ON READING: ") + QString::fromUtf8(error.what()));
        return;
    }
    m_events.hubFrameCount(m_hub.HubFrameCount());
}
