#pragma once

#include "LinkFrame.h"
#include "PacketFilters.h"

#include <QString>

// The hex dump line of a complete link frame, for the types the user ticked.
class PacketDump
{
public:
    static bool selects(const PacketFilters &filters, int frameType)
    {
        if (frameType == LinkFrame::TypeLinkStatus)
            return filters.linkStatus;
        if (frameType == LinkFrame::TypeUserData)
            return filters.userData;
        return filters.others;
    }
    // Slots 1 to 9, each as "  HH".
    static QString packetDumpLine(const LinkFrame &frame);
    // "t: <count>  " followed by the dump line.
    static QString memoLine(int count, const QString &packetDumpLine);
    // The same into `line`, whose buffer is used again when nothing shares it.
    static void packetDumpLine(const LinkFrame &frame, QString &line);
    static void memoLine(int count, const QString &packetDumpLine, QString &line);
};
