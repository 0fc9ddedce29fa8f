#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

// What the reader thread reads: a serial device or a serial-to-network
// bridge. One call per step of the reader's setup, in the order the reader
// makes them; a port that has nothing to do for a step succeeds at it. Every
// step can fail; errorString() then holds the reason as the log quotes it.
class ReaderPort
{
public:
    virtual ~ReaderPort() = default;

    virtual bool open(const QString &portName) = 0;
    virtual bool readSettings() = 0;
    virtual bool applySettings() = 0;
    virtual bool setEventMask() = 0;
    virtual bool setupQueues() = 0;
    virtual bool setTimeouts() = 0;
    virtual bool purge() = 0;
    virtual bool clearErrors() = 0;

    // Waits at most `wait` for data, then reads up to maxBytes. Returns the
    // count, 0 when nothing arrived, -1 on failure (the other end gone included).
    virtual qint64 read(char *buffer, qint64 maxBytes, std::chrono::milliseconds wait) = 0;

    virtual void close() = 0;
    // Safe from any thread while the reader opens the port.
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;
};
