#include "SerialPort.h"

#include "PortNames.h"
#include "ReadWait.h"
#include "base/SystemMessage.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr speed_t Baud = B9600;

bool sameLineSettings(const termios &a, const termios &b)
{
    constexpr tcflag_t lineBits = CSIZE | PARENB | CSTOPB | CRTSCTS | CREAD | CLOCAL;
    constexpr tcflag_t inputBits = IXON | IXOFF | IXANY | INPCK | ISTRIP | ICRNL | INLCR | IGNCR;
    constexpr tcflag_t localBits = ICANON | ECHO | ISIG | IEXTEN;
    return (a.c_cflag & lineBits) == (b.c_cflag & lineBits) &&
           (a.c_iflag & inputBits) == (b.c_iflag & inputBits) &&
           (a.c_lflag & localBits) == (b.c_lflag & localBits) && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const QString &portName)
{
    close();
    const QString path = PortNames::devicePath(portName);
    const QString refusal = PortNames::refusalReason(path);
    if (!refusal.isEmpty())
        return failWithText(EACCES, refusal);

    // O_NONBLOCK: a modem-control port would otherwise wait here for carrier.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    // flock first: root passes TIOCEXCL, and a failed attempt must not clear the holder's flag.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return fail(error);
    }
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        ::close(fd);
        return fail(EBUSY);
    }
    // A file that is no tty gets this far; the settings step reports it.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    m_fd = fd;
    return true;
}

bool SerialPort::readSettings()
{
    if (::tcgetattr(m_fd, &m_settings) != 0)
        return fail(errno);
    return true;
}

bool SerialPort::applySettings()
{
    // Built from zero, like the DCB it stands for: nothing of the port's earlier state survives.
    termios wanted = {};
    wanted.c_cflag = CS8 | CREAD | CLOCAL;
    cfsetispeed(&wanted, Baud);
    cfsetospeed(&wanted, Baud);
    if (::tcsetattr(m_fd, TCSANOW, &wanted) != 0)
        return fail(errno);
    // tcsetattr succeeds when any part of the request was taken.
    termios applied = {};
    if (::tcgetattr(m_fd, &applied) != 0)
        return fail(errno);
    if (!sameLineSettings(wanted, applied))
        return fail(EINVAL);
    m_settings = applied;

    const int lines = TIOCM_DTR | TIOCM_RTS;
    // A device without modem lines (a pty, some USB bridges) answers ENOTTY or EINVAL.
    if (::ioctl(m_fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(errno);
    return true;
}

bool SerialPort::setEventMask()
{
    // The mask is the set of poll events the read waits for; make sure the port can be waited on.
    pollfd probe = {m_fd, POLLIN, 0};
    if (::poll(&probe, 1, 0) < 0)
        return fail(errno);
    if (probe.revents & POLLNVAL)
        return fail(EBADF);
    m_events = POLLIN;
    return true;
}

bool SerialPort::setupQueues()
{
    // The tty layer's buffers have a fixed size; there is nothing to request.
    return isOpen() || fail(EBADF);
}

bool SerialPort::setTimeouts()
{
    termios t = m_settings;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0)
        return fail(errno);
    m_settings = t;
    return true;
}

bool SerialPort::purge()
{
    if (::tcflush(m_fd, TCIOFLUSH) != 0)
        return fail(errno);
    return true;
}

bool SerialPort::clearErrors()
{
    // Raw mode without INPCK latches no line error that would stop reads, so
    // there is no state to clear; only a port that has gone fails.
    return isOpen() || fail(EBADF);
}

qint64 SerialPort::read(char *buffer, qint64 maxBytes, std::chrono::milliseconds wait)
{
    int error = 0;
    switch (ReadWait::on(m_fd, m_events ? m_events : short(POLLIN), wait, &error)) {
    case ReadWait::Result::Nothing:
        return 0;
    case ReadWait::Result::Failed:
        fail(error);
        return -1;
    case ReadWait::Result::Ready:
        break;
    }
    const ssize_t count = ::read(m_fd, buffer, size_t(maxBytes));
    if (count < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        fail(errno);
        return -1;
    }
    // Ready but empty is a hang-up: a pulled adapter reads 0 for ever.
    if (count == 0) {
        fail(EIO);
        return -1;
    }
    return count;
}

void SerialPort::close()
{
    const int fd = m_fd.exchange(-1);
    if (fd < 0)
        return;
    // The exclusive flag can outlive this descriptor (a pty keeps it while its master is open).
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    m_events = 0;
}

bool SerialPort::fail(int errorCode)
{
    return failWithText(errorCode, SystemMessage::text(errorCode));
}

bool SerialPort::failWithText(int errorCode, const QString &text)
{
    m_error = errorCode;
    m_errorString = text;
    return false;
}
