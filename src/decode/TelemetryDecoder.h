#pragma once

#include "HubDecoder.h"
#include "LinkFrameAssembler.h"
#include "LinkStatus.h"
#include "PacketFilters.h"

#include <QByteArray>
#include <QString>

class DecoderEvents;

// The decoder's single entry: one received byte at a time, in arrival order.
// Everything a byte sets off is reported to DecoderEvents in a fixed order:
// stream text, count line, link-level log lines, link status, hub log lines
// and sensor frames, packet dump, end of frame, hub counter.
class TelemetryDecoder
{
public:
    explicit TelemetryDecoder(DecoderEvents &events);

    // Throws RangeCheckError; the byte then leaves PrevByte untouched.
    void ProcessByte(quint8 b, int count);
    // Decodes a chunk; a byte failing its range check drops the rest of the
    // chunk and is logged. Any other exception is a fault and passes through.
    void decodeChunk(QByteArrayView chunk);
    // The same for a chunk nobody watches byte by byte: the hub counter is
    // reported once, after the chunk, rather than after every byte; every
    // other event comes as decodeChunk gives it. With the stream text or a
    // packet dump on, it is decodeChunk.
    void decodeChunkQuietly(QByteArrayView chunk);

    void setStreamEnabled(bool enabled) { m_streamEnabled = enabled; }
    void setPacketFilters(const PacketFilters &filters) { m_filters = filters; }

    const LinkFrameAssembler &assembler() const { return m_assembler; }
    const HubDecoder &hub() const { return m_hub; }
    const LinkStatus &linkStatus() const { return m_linkStatus; }
    const QString &packetDumpLine() const { return m_packetDumpLine; }

private:
    struct HubSink;
    struct QuietSink;

    void processByte(quint8 b, int count);
    void processMarkedByte(quint8 b, int count);
    void completeFrame(int count);
    void logCount(int count);
    void logNote(LinkFrameAssembler::Note note, quint8 b);

    DecoderEvents &m_events;
    LinkFrameAssembler m_assembler;
    HubDecoder m_hub;
    LinkStatus m_linkStatus;
    PacketFilters m_filters;
    QString m_packetDumpLine;
    QString m_memoLine;
    bool m_streamEnabled = false;
};
