#include "PacketDump.h"

#include "LinkFrame.h"

#include <algorithm>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";
constexpr int DumpSlots = 9;
constexpr int DumpLength = DumpSlots * 4;

} // namespace

bool PacketDump::selects(const PacketFilters &filters, int frameType)
{
    if (frameType == LinkFrame::TypeLinkStatus)
        return filters.linkStatus;
    if (frameType == LinkFrame::TypeUserData)
        return filters.userData;
    return filters.others;
}

// Both lines are built for every dumped frame, so each is written straight
// into a string of its final size.
QString PacketDump::PacketDumpLine(const LinkFrame &frame)
{
    QString line(DumpLength, Qt::Uninitialized);
    QChar *out = line.data();
    for (int slot = 1; slot <= DumpSlots; ++slot) {
        const int value = frame.at(slot);
        *out++ = u' ';
        *out++ = u' ';
        *out++ = QLatin1Char(Digits[(value >> 4) & 0xF]);
        *out++ = QLatin1Char(Digits[value & 0xF]);
    }
    return line;
}

QString PacketDump::memoLine(int count, const QString &packetDumpLine)
{
    char digits[12];
    char *const digitsEnd = digits + sizeof digits;
    char *first = digitsEnd;
    unsigned magnitude = count < 0 ? 0u - unsigned(count) : unsigned(count);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count < 0)
        *--first = '-';

    static constexpr char Prefix[] = "t: ";
    const qsizetype prefixLength = sizeof Prefix - 1;
    QString line(prefixLength + (digitsEnd - first) + 2 + packetDumpLine.size(), Qt::Uninitialized);
    QChar *out = line.data();
    for (const char *p = Prefix; *p; ++p)
        *out++ = QLatin1Char(*p);
    for (const char *p = first; p != digitsEnd; ++p)
        *out++ = QLatin1Char(*p);
    *out++ = u' ';
    *out++ = u' ';
    std::copy(packetDumpLine.cbegin(), packetDumpLine.cend(), out);
    return line;
}
