#include "PacketDump.h"

#include "LinkFrame.h"

bool PacketDump::selects(const PacketFilters &filters, int frameType)
{
    if (frameType == LinkFrame::TypeLinkStatus)
        return filters.linkStatus;
    if (frameType == LinkFrame::TypeUserData)
        return filters.userData;
    return filters.others;
}

QString PacketDump::PacketDumpLine(const LinkFrame &frame)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString line;
    line.reserve(36);
    for (int slot = 1; slot <= 9; ++slot) {
        const int value = frame.at(slot);
        line += QLatin1String("  ");
        line += QLatin1Char(Digits[(value >> 4) & 0xF]);
        line += QLatin1Char(Digits[value & 0xF]);
    }
    return line;
}

QString PacketDump::memoLine(int count, const QString &packetDumpLine)
{
    return QLatin1String("t: ") + QString::number(count) + QLatin1String("  ") + packetDumpLine;
}
