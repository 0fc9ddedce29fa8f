#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the reader hands over, carried out by the window. Called on the
// window's thread only, in the order the reader issued the items.
class HandOverTarget
{
public:
    virtual ~HandOverTarget() = default;
    virtual void setConnectionState(const QString &text) = 0; // lblConnectioState
    virtual void AddLogLine(const QString &text) = 0;
    virtual void outputStart() = 0;
    virtual void decodeChunk(const QByteArray &chunk) = 0; // ProcessByte for each byte
    // The same, with the monotonic ms the reader received the chunk at.
    virtual void decodeStampedChunk(const QByteArray &chunk, qint64 /*receivedMs*/) { decodeChunk(chunk); }
};
