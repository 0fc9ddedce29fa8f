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
    // The same, with the monotonic ms the reader started the output at.
    virtual void outputStartAt(qint64 /*startedMs*/) { outputStart(); }
    virtual void decodeChunk(const QByteArray &chunk) = 0; // ProcessByte for each byte
    // The same, with the monotonic ms the reader received the chunk at.
    virtual void decodeStampedChunk(const QByteArray &chunk, qint64 /*receivedMs*/) { decodeChunk(chunk); }
    // A reader that reopens a lost port: the port failed (the system's
    // reason), and later came back; the connection goes on.
    virtual void portLost(const QString & /*reason*/) {}
    virtual void portBack() {}
    // The reader has ended, on its own or when asked.
    virtual void readerEnded() {}
};
