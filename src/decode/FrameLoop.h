#pragma once

#include "LinkFrameAssembler.h"

#include <QByteArrayView>
#include <QtGlobal>

// The link layer's byte loop for decoding nobody watches byte by byte: the
// assembler's rules, with its state held in registers for the length of a
// chunk and nothing called but for a note or a complete frame. The sink has
// note(note, byte) and frameComplete(frame); the frame is cleared after
// frameComplete returns.
//
// frameComplete may throw RangeCheckError; the assembler is then left as
// LinkFrameAssembler leaves it, the failing byte not committed and the frame
// not cleared, and the rest of the chunk is not decoded.
class FrameLoop
{
public:
    template <typename Sink> static void run(LinkFrameAssembler &assembler, QByteArrayView chunk, Sink &sink)
    {
        const quint8 *p = reinterpret_cast<const quint8 *>(chunk.data());
        const quint8 *const end = p + chunk.size();
        int *const cell = assembler.m_frame.m_slots.data();
        int prev = assembler.m_prevByte;
        int pos = assembler.m_linkPos;
        while (p != end) {
            const int b = *p++;
            // The usual byte: inside a frame or not, neither marked nor closing.
            if (Q_LIKELY(prev != Delimiter && prev != Escape && pos != FrameLength - 1)) {
                if (pos > 0)
                    cell[pos++] = b;
                prev = b;
                continue;
            }
            if (prev == Delimiter && (b == LinkFrame::TypeLinkStatus || b == LinkFrame::TypeUserData)) {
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
                        assembler.m_frame.clear();
                    }
                }
            }
            prev = b;
        }
        assembler.m_prevByte = prev;
        assembler.m_linkPos = pos;
    }

private:
    static constexpr int Delimiter = 0x7E;
    static constexpr int Escape = 0x7D;
    static constexpr int FrameLength = 11;
};
