#pragma once

#include "LinkFrameAssembler.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The link layer's byte loop for decoding nobody watches byte by byte: the
// assembler's rules, with its state held in registers for the length of a
// chunk and nothing called but for a note or a complete frame. The sink has
// note(note, byte) and frameComplete(frame); the frame is cleared after
// frameComplete returns, unless Clear is false for a sink that never looks
// at what a frame leaves behind (no packet dump).
//
// frameComplete may throw RangeCheckError; the assembler is then left as
// LinkFrameAssembler leaves it, the failing byte not committed and the frame
// not cleared, and the rest of the chunk is not decoded.
class FrameLoop
{
public:
    template <typename Sink, bool Clear = true>
    Q_ALWAYS_INLINE static void run(LinkFrameAssembler &assembler, QByteArrayView chunk, Sink &sink)
    {
        const quint8 *p = reinterpret_cast<const quint8 *>(chunk.data());
        const quint8 *const end = p + chunk.size();
        int *const cell = assembler.m_frame.m_slots.data();
        int prev = assembler.m_prevByte;
        int pos = assembler.m_linkPos;
        while (p != end) {
            // A whole plain frame at once, the usual case: a chunk seldom ends inside one.
            if (pos == 0 && end - p >= FrameLength && p[0] == Delimiter && isType(p[1]) && isPlain(p + 2)) {
                cell[0] = Delimiter;
                cell[1] = p[1];
                widen(p + FirstPayload, cell + FirstPayload);
                const int b = p[FrameLength - 1];
                cell[FrameLength - 1] = b;
                complete<Clear>(assembler, p[FrameLength - 2], b, sink);
                p += FrameLength;
                prev = b;
                continue;
            }
            // Right after a frame's type, with the frame whole in the chunk:
            // eight payload bytes free of 0x7D and 0x7E are stored as they
            // are, and the ninth closes the frame.
            if (pos == FirstPayload && end - p >= PayloadBytes + 1 && isPlain(p)) {
                widen(p, cell + FirstPayload);
                const int b = p[PayloadBytes];
                cell[FrameLength - 1] = b;
                pos = 0;
                complete<Clear>(assembler, p[PayloadBytes - 1], b, sink);
                p += PayloadBytes + 1;
                prev = b;
                continue;
            }
            // Inside a frame cut by the chunk's end or a marker: the plain
            // bytes up to the closing one, in a loop of their own.
            if (pos > 0 && pos < FrameLength - 1 && prev != Delimiter && prev != Escape) {
                const quint8 *const stop = p + std::min<qsizetype>(FrameLength - 1 - pos, end - p);
                while (p != stop) {
                    prev = *p++;
                    cell[pos++] = prev;
                    // The byte after a marker is taken below.
                    if (prev == Delimiter || prev == Escape)
                        break;
                }
                continue;
            }
            const int b = *p++;
            // The usual byte: inside a frame or not, neither marked nor closing.
            if (Q_LIKELY(prev != Delimiter && prev != Escape && pos != FrameLength - 1)) {
                if (pos > 0)
                    cell[pos++] = b;
                prev = b;
                continue;
            }
            if (prev == Delimiter && isType(b)) {
                cell[0] = Delimiter;
                pos = 1;
            }
            if (pos > 0) {
                if (prev == Escape && (b == 0x5E || b == 0x5D)) {
                    cell[pos - 1] = b ^ 0x20;
                    cell[pos] = 0;
                    sink.note(b == 0x5E ? LinkFrameAssembler::Note::Escape7D5E
                                        : LinkFrameAssembler::Note::Escape7D5D,
                              quint8(b));
                } else {
                    cell[pos++] = b;
                    if (pos == FrameLength) {
                        pos = 0;
                        complete<Clear>(assembler, prev, b, sink);
                    }
                }
            }
            prev = b;
        }
        assembler.m_prevByte = prev;
        assembler.m_linkPos = pos;
    }

private:
    // The closing byte `b` has been stored; `prev` is the byte before it.
    template <bool Clear, typename Sink>
    static void complete(LinkFrameAssembler &assembler, int prev, int b, Sink &sink)
    {
        int *const cell = assembler.m_frame.m_slots.data();
        if (b != Delimiter) {
            cell[0] = 0;
            cell[1] = 0;
            cell[2] = 0;
            cell[11] = 0;
            sink.note(LinkFrameAssembler::Note::BadFormat, quint8(b));
        }
        // What a throw must find: the position reset, this byte not committed.
        assembler.m_linkPos = 0;
        assembler.m_prevByte = prev;
        sink.frameComplete(assembler.m_frame);
        if (Clear)
            assembler.m_frame.clear();
    }

    static bool isType(int b) { return b == LinkFrame::TypeLinkStatus || b == LinkFrame::TypeUserData; }

    // The eight bytes at `p` into eight cells.
    static void widen(const quint8 *p, int *cells)
    {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cells), _mm_unpacklo_epi16(words, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cells + 4), _mm_unpackhi_epi16(words, zero));
#else
        for (int i = 0; i < PayloadBytes; ++i)
            cells[i] = p[i];
#endif
    }

    // True when none of the eight bytes at `p` is 0x7D or 0x7E, the only
    // bytes that change how the byte after them is taken.
    static bool isPlain(const quint8 *p)
    {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        constexpr quint64 Ones = 0x0101010101010101ULL;
        constexpr quint64 Highs = 0x8080808080808080ULL;
        const quint64 delimiters = word ^ (Ones * Delimiter);
        const quint64 escapes = word ^ (Ones * Escape);
        // A zero byte in either, exactly.
        return (((delimiters - Ones) & ~delimiters) | ((escapes - Ones) & ~escapes)) & Highs ? false : true;
    }

    static constexpr int Delimiter = 0x7E;
    static constexpr int Escape = 0x7D;
    static constexpr int FrameLength = 11;
    static constexpr int FirstPayload = 2;
    static constexpr int PayloadBytes = 8;
};
