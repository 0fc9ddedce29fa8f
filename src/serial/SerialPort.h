#pragma once

#include "ReaderPort.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <termios.h>

// A serial port over termios, one call per step of the reader's port setup.
// Every step can fail; errorString() then holds the reason as the log quotes it.
class SerialPort : public ReaderPort
{
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Exclusive open of the device a port name stands for (see PortNames).
    bool open(const QString &portName) override;
    bool readSettings() override;
    // 9600 baud, 8N1, raw, no flow control, DTR and RTS on.
    bool applySettings() override;
    bool setEventMask() override;
    bool setupQueues() override;
    // Reads return at once with what has arrived.
    bool setTimeouts() override;
    bool purge() override;
    bool clearErrors() override;

    // Waits at most `wait` for data, then reads up to maxBytes. Returns the
    // count, 0 when nothing arrived, -1 on failure (a hang-up included).
    qint64 read(char *buffer, qint64 maxBytes, std::chrono::milliseconds wait) override;

    void close() override;
    bool isOpen() const override { return m_fd.load() >= 0; }
    int error() const { return m_error; }
    QString errorString() const override { return m_errorString; }

private:
    bool fail(int errorCode);
    bool failWithText(int errorCode, const QString &text);

    // Atomic only so that the window's thread may ask isOpen() while the reader opens it.
    std::atomic<int> m_fd{-1};
    short m_events = 0;
    int m_error = 0;
    QString m_errorString;
    termios m_settings = {};
};
