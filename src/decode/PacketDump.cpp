/*
 * Formats one frame as hex text and puts a count in front of that text. The overloads that return
 * a string only make an empty one and call the overloads that fill a caller's string, so both
 * forms give the same characters. The dump line has to be built first, because the memo line
 * copies it.
 */
#include "PacketDump.h"

#include "DecimalText.h"
#include "LinkFrame.h"

#include <algorithm>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";
constexpr int DumpSlots = 9;
// Two blanks and two hex digits per slot, 36 characters in all; the loop in packetDumpLine must
// write exactly that many.
constexpr int DumpLength = DumpSlots * 4;

} // namespace

// Both lines are built for every dumped frame, so each is written straight
// into its string at its final size.
QString PacketDump::packetDumpLine(const LinkFrame &frame)
{
    QString line;
    packetDumpLine(frame, line);
    return line;
}

QString PacketDump::memoLine(int count, const QString &packetDumpLine)
{
    QString line;
    memoLine(count, packetDumpLine, line);
    return line;
}

void PacketDump::packetDumpLine(const LinkFrame &frame, QString &line)
{
    line.resize(DumpLength);
    QChar *out = line.data();
    for (int slot = 1; slot <= DumpSlots; ++slot) {
        // Only the low eight bits show: 0xFE gives F by the shift and E by the mask.
        const int value = frame[slot];
        *out++ = u' ';
        *out++ = u' ';
        *out++ = QLatin1Char(Digits[(value >> 4) & 0xF]);
        *out++ = QLatin1Char(Digits[value & 0xF]);
    }
}

void PacketDump::memoLine(int count, const QString &packetDumpLine, QString &line)
{
    const DecimalText digits(count);

    static constexpr char Prefix[] = "t: ";
    const qsizetype prefixLength = sizeof Prefix - 1;
    // With count 1 and a 36-character dump line this is 3 + 1 + 2 + 36 = 42. `line` must be
    // another string than packetDumpLine, which is read only after this resize.
    line.resize(prefixLength + digits.view().size() + 2 + packetDumpLine.size());
    QChar *out = line.data();
    for (const char *p = Prefix; *p; ++p)
        *out++ = QLatin1Char(*p);
    for (const char c : digits.view())
        *out++ = QLatin1Char(c);
    *out++ = u' ';
    *out++ = u' ';
    std::copy(packetDumpLine.cbegin(), packetDumpLine.cend(), out);
}
