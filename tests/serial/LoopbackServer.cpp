#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

LoopbackServer::LoopbackServer(quint16 port, int backlog)
{
    if (bindTo(port) && !listenAgain(backlog)) {
        ::close(m_listener);
        m_listener = -1;
    }
}

LoopbackServer::~LoopbackServer()
{
    dropClient();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool LoopbackServer::bindTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    socklen_t length = sizeof address;
    // For port 0 the system picks a free one; getsockname reads it back for url().
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    return true;
}

bool LoopbackServer::listenAgain(int backlog)
{
    return m_listener >= 0 && ::listen(m_listener, backlog) == 0;
}

QString LoopbackServer::url() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port);
}

// Keeps a client it already has; otherwise waits, as the listener is a blocking socket.
bool LoopbackServer::accept()
{
    if (m_client < 0 && m_listener >= 0)
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return m_client >= 0;
}

// Retries each millisecond while the send buffer is full, so it does not return until the peer
// reads or the connection fails. After false, part of the bytes may have gone out.
bool LoopbackServer::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_client, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            ::usleep(1000);
            continue;
        }
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Bytes the peer has not yet acknowledged, or -1 if the query fails.
int LoopbackServer::unsent() const
{
    int count = 0;
    return ::ioctl(m_client, SIOCOUTQ, &count) == 0 ? count : -1;
}

void LoopbackServer::dropClient(bool reset)
{
    if (m_client < 0)
        return;
    if (reset) {
        // A zero linger time makes the close a reset.
        const linger now = {1, 0};
        ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(m_client);
    m_client = -1;
}

// A socket bound and not listening answers a connect with a reset: refused.
void LoopbackServer::stopListening()
{
    if (m_listener >= 0)
        ::close(m_listener);
    // The old listener must be closed before its port can be bound again.
    m_listener = -1;
    bindTo(m_port);
}
