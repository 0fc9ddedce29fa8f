#pragma once

#include "ReaderPort.h"

#include <QString>

#include <atomic>
#include <chrono>

struct sockaddr;

// A TCP client to a serial-to-network bridge (ser2net, an ESP8266 or ESP32
// WiFi-serial bridge) at tcp://HOST:PORT, read like a serial port. The bridge
// sets up the serial line itself, so the line's setup steps have nothing to
// do. The open looks the host up and connects without ever waiting long
// unchecked: a stop request of the reader's thread is seen within
// CheckInterval. A peer that closes or resets the connection is a failed read.
class TcpPort : public ReaderPort
{
public:
    static constexpr std::chrono::milliseconds ConnectTimeout{5000};
    static constexpr std::chrono::milliseconds CheckInterval{50};

    TcpPort() = default;
    ~TcpPort() override;
    TcpPort(const TcpPort &) = delete;
    TcpPort &operator=(const TcpPort &) = delete;

    bool open(const QString &portName) override;
    bool readSettings() override { return isOpenOrFail(); }
    bool applySettings() override { return isOpenOrFail(); }
    bool setEventMask() override { return isOpenOrFail(); }
    bool setupQueues() override { return isOpenOrFail(); }
    bool setTimeouts() override { return isOpenOrFail(); }
    bool purge() override { return isOpenOrFail(); }
    bool clearErrors() override { return isOpenOrFail(); }
    qint64 read(char *buffer, qint64 maxBytes, std::chrono::milliseconds wait) override;
    void close() override;
    bool isOpen() const override { return m_fd.load() >= 0; }
    QString errorString() const override { return m_errorString; }

    // The reason a connection failed or broke, as the log quotes it.
    static QString reasonText(int errorCode);

private:
    int connectTo(const sockaddr *address, unsigned length, int family,
                  std::chrono::steady_clock::time_point deadline, int *failure);
    int waitConnected(int fd, std::chrono::steady_clock::time_point deadline);
    bool isOpenOrFail();
    bool fail(int errorCode);
    bool failWithText(const QString &text);

    std::atomic<int> m_fd{-1};
    QString m_errorString;
};
