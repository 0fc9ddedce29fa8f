#pragma once

#include <QString>

#include <optional>

// The port text of a serial-to-network bridge (ser2net, an ESP8266 or ESP32
// WiFi-serial bridge): tcp://HOST:PORT, HOST a name, an IPv4 address or an
// IPv6 one in brackets.
class NetworkAddress
{
public:
    static bool isNetworkName(const QString &portName);
    // Nothing, with what is wrong in `error`, unless the text is a whole address.
    static std::optional<NetworkAddress> parse(const QString &portName, QString *error);

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }

private:
    NetworkAddress(const QString &host, quint16 port) : m_host(host), m_port(port) {}

    QString m_host;
    quint16 m_port = 0;
};
