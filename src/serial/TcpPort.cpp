#include "TcpPort.h"

#include "HostLookup.h"
#include "NetworkAddress.h"
#include "ReadWait.h"
#include "base/SystemMessage.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A bridge that loses its power or its WiFi sends no FIN: without probes the
// link would look silent for ever instead of lost. Lost after about 11 s.
constexpr int KeepAliveIdleS = 5;
constexpr int KeepAliveIntervalS = 2;
constexpr int KeepAliveProbes = 3;

// Beside the system's error codes, which are all positive: asked to stop.
constexpr int Stopped = -1;

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

void keepAlive(int fd)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleS, sizeof KeepAliveIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalS, sizeof KeepAliveIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes, sizeof KeepAliveProbes);
}

} // namespace

TcpPort::~TcpPort()
{
    close();
}

bool TcpPort::open(const QString &portName)
{
    close();
    QString error;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(portName, &error);
    if (!address)
        return failWithText(error);
    const std::vector<HostLookup::Address> found =
        HostLookup::resolve(address->host(), address->port(), &stopRequested, &error);
    if (found.empty())
        return failWithText(error);

    const auto deadline = std::chrono::steady_clock::now() + ConnectTimeout;
    // Each address in turn (a name may stand for an IPv6 and an IPv4 one); the last one's failure is told.
    int failure = ETIMEDOUT;
    for (const HostLookup::Address &candidate : found) {
        const int fd = connectTo(reinterpret_cast<const sockaddr *>(&candidate.address), candidate.length,
                                 candidate.family, deadline, &failure);
        if (fd >= 0) {
            keepAlive(fd);
            m_fd = fd;
            return true;
        }
        if (failure == Stopped)
            return failWithText(QStringLiteral("подключение прервано"));
    }
    return fail(failure);
}

// The connected socket, or -1 with the error code or Stopped in `failure`.
int TcpPort::connectTo(const sockaddr *address, unsigned length, int family,
                       std::chrono::steady_clock::time_point deadline, int *failure)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *failure = errno;
        return -1;
    }
    int result = 0;
    if (::connect(fd, address, socklen_t(length)) != 0)
        result = errno == EINPROGRESS ? waitConnected(fd, deadline) : errno;
    if (result == 0)
        return fd;
    ::close(fd);
    *failure = result;
    return -1;
}

// 0 once connected, else the error code or Stopped.
int TcpPort::waitConnected(int fd, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        if (stopRequested())
            return Stopped;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left <= milliseconds::zero())
            return ETIMEDOUT;
        pollfd writable = {fd, POLLOUT, 0};
        const int polled = ::poll(&writable, 1, int(std::min(left, CheckInterval).count()));
        if (polled < 0 && errno != EINTR)
            return errno;
        if (polled <= 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return errno;
        return error;
    }
}

qint64 TcpPort::read(char *buffer, qint64 maxBytes, std::chrono::milliseconds wait)
{
    int error = 0;
    switch (ReadWait::on(m_fd, POLLIN, wait, &error)) {
    case ReadWait::Result::Nothing:
        return 0;
    case ReadWait::Result::Failed:
        fail(error);
        return -1;
    case ReadWait::Result::Ready:
        break;
    }
    // A hang-up or an error is read too: the bytes sent before it come first.
    const ssize_t count = ::recv(m_fd, buffer, size_t(maxBytes), 0);
    if (count < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        fail(errno);
        return -1;
    }
    if (count == 0) {
        failWithText(QStringLiteral("узел закрыл соединение"));
        return -1;
    }
    return count;
}

void TcpPort::close()
{
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

QString TcpPort::reasonText(int errorCode)
{
    switch (errorCode) {
    case ECONNREFUSED:
        return QStringLiteral("соединение отвергнуто");
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return QStringLiteral("узел недоступен");
    case ENETUNREACH:
    case ENETDOWN:
        return QStringLiteral("сеть недоступна");
    case ETIMEDOUT:
        return QStringLiteral("узел не отвечает");
    case ECONNRESET:
        return QStringLiteral("соединение сброшено узлом");
    default:
        return SystemMessage::text(errorCode);
    }
}

bool TcpPort::isOpenOrFail()
{
    return isOpen() || fail(EBADF);
}

bool TcpPort::fail(int errorCode)
{
    return failWithText(reasonText(errorCode));
}

bool TcpPort::failWithText(const QString &text)
{
    m_errorString = text;
    return false;
}
