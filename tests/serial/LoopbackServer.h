#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A TCP server on 127.0.0.1 standing in for a serial-to-network bridge: the
// reader connects to it by url(), the test plays the receiver on the
// connection it accepts. Port 0 takes a free port.
class LoopbackServer
{
public:
    explicit LoopbackServer(quint16 port = 0, int backlog = 8);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    bool isValid() const { return m_listener >= 0 && m_port != 0; }
    quint16 port() const { return m_port; }
    QString url() const;

    // Takes a connection that is waiting, without blocking; true while one is held.
    bool accept();
    // Blocks until every byte has gone into the connection.
    bool write(const QByteArray &bytes);
    // Bytes written and not yet taken by the reader.
    int unsent() const;
    // The bridge ends the connection: a close, or a reset.
    void dropClient(bool reset = false);
    // A connect is refused from now on; the port stays this server's until it listens again.
    void stopListening();
    bool listenAgain(int backlog = 8);

private:
    bool bindTo(quint16 port);

    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
};
