#pragma once

#include <QByteArray>
#include <QtGlobal>

// The .dtlog layout the writer and the reader share (table in README.md).
// Header: magic, version byte, start time (UTC ms, int64 LE), port name
// (varint length + UTF-8). Then records: a head byte, the varints the head
// asks for, the bytes.
class CaptureFormat
{
public:
    // PNG-style: the high byte and CR LF show a text-mode transfer at once.
    static constexpr char Magic[] = "\x89"
                                    "DTLOG\r\n";
    static constexpr int MagicSize = 8;
    static constexpr quint8 Version = 1;
    static constexpr int VersionOffset = MagicSize;
    static constexpr int StartTimeOffset = VersionOffset + 1;
    static constexpr int StartTimeSize = 8;
    static constexpr int PortNameOffset = StartTimeOffset + StartTimeSize;

    // Record head: the low nibble is the length (1..15), the high nibble the
    // delta (0..14 ms); a read of 1-10 bytes every few ms needs no more.
    // Length 0 means a varint length follows, delta 15 a zigzag varint delta.
    static constexpr unsigned LengthFollows = 0;
    static constexpr unsigned DeltaFollows = 15;
    static constexpr int MaxVarintSize = 10;

    enum class Read {
        Ok,
        Cut,     // the data ends inside the field
        Overlong // more than 64 bits: not something the writer produces
    };

    static void appendVarint(QByteArray &out, quint64 value)
    {
        while (value >= 0x80) {
            out.append(char(value | 0x80));
            value >>= 7;
        }
        out.append(char(value));
    }

    // The same into `out`, which has room for MaxVarintSize bytes; returns the count.
    static int putVarint(char *out, quint64 value)
    {
        int count = 0;
        while (value >= 0x80) {
            out[count++] = char(value | 0x80);
            value >>= 7;
        }
        out[count++] = char(value);
        return count;
    }

    // Advances `p` past the varint only when it is read whole.
    static Read readVarint(const char *&p, const char *end, quint64 &value)
    {
        quint64 result = 0;
        const char *q = p;
        for (int shift = 0; shift < 64; shift += 7) {
            if (q == end)
                return Read::Cut;
            const quint8 byte = quint8(*q++);
            if (shift == 63 && byte > 1)
                return Read::Overlong;
            result |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80)) {
                value = result;
                p = q;
                return Read::Ok;
            }
        }
        return Read::Overlong;
    }

    // The starts a capture may name: 0001-01-01T00:00:00.000Z to
    // 9999-12-31T23:59:59.999Z, so that a start prints as a four-digit year
    // and a day's worth of records added to it cannot overflow.
    static constexpr qint64 MinUtcMs = -62'135'596'800'000;
    static constexpr qint64 MaxUtcMs = 253'402'300'799'999;
    static qint64 clampedUtcMs(qint64 utcMs) { return qBound(MinUtcMs, utcMs, MaxUtcMs); }
    // The moment `ms` into a capture started at `startUtcMs`; a garbled
    // stamp that takes it past the 64-bit range stops at the readable
    // range's end on its side.
    static qint64 utcAt(qint64 startUtcMs, qint64 ms)
    {
        qint64 utcMs;
        if (Q_UNLIKELY(qAddOverflow(startUtcMs, ms, &utcMs)))
            return ms > 0 ? MaxUtcMs : MinUtcMs;
        return utcMs;
    }

    // Small steps of either sign stay small.
    static quint64 zigzag(qint64 value) { return (quint64(value) << 1) ^ quint64(value >> 63); }
    static qint64 unzigzag(quint64 value) { return qint64(value >> 1) ^ -qint64(value & 1); }
};
