#pragma once

#include <QtGlobal>

// What a stretch of received bytes held, counted as the bytes arrive.
struct LinkCounts
{
    qint64 bytes = 0;
    qint64 goodFrames = 0; // link frames of either type that closed at their length
    qint64 badFrames = 0;  // started but cut short, overlong, with a bad escape or an unknown type
    qint64 linkFrames = 0; // link status frames the core decoded
    qint64 hubFrames = 0;  // sensor-hub frames the core decoded
    // 0x03 is what a 9600 reader makes of a 0x7E sent on an inverted line.
    qint64 invertedDelimiters = 0;
    // Bytes with at most one zero bit: a 57600 burst read at 9600 leaves
    // the rest of the character to the idle line.
    qint64 mostlyIdle = 0;

    LinkCounts &operator+=(const LinkCounts &o)
    {
        bytes += o.bytes;
        goodFrames += o.goodFrames;
        badFrames += o.badFrames;
        linkFrames += o.linkFrames;
        hubFrames += o.hubFrames;
        invertedDelimiters += o.invertedDelimiters;
        mostlyIdle += o.mostlyIdle;
        return *this;
    }
};
