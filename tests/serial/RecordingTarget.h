/*
 * Turns each callback into one text line in a shared list, so a test can compare the whole
 * sequence at once. Chunk lines carry no bytes; these are joined in decoded, which makes the
 * result independent of how the stream was split.
 */
#pragma once

#include "serial/HandOverTarget.h"

#include <QByteArray>
#include <QStringList>

// Keeps every hand-over in the order it was carried out.
class RecordingTarget : public HandOverTarget
{
public:
    void setConnectionState(const QString &text) override { events << QStringLiteral("state: ") + text; }
    void AddLogLine(const QString &text) override { events << QStringLiteral("log: ") + text; }
    void outputStart() override { events << QStringLiteral("output start"); }
    void decodeChunk(const QByteArray &chunk) override
    {
        events << QStringLiteral("chunk");
        decoded += chunk;
        largestChunk = std::max(largestChunk, chunk.size());
    }

    void portLost(const QString &reason) override { events << QStringLiteral("lost: ") + reason; }
    void portBack() override { events << QStringLiteral("back"); }

    // Matches whole lines, so the prefix such as "log: " must be included.
    int count(const QString &event) const { return int(events.count(event)); }
    QStringList events;
    QByteArray decoded;
    qsizetype largestChunk = 0;
};
