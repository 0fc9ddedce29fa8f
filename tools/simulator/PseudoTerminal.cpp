#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace dtsim {

namespace {
// About three seconds of the link. More waiting than this means nobody reads;
// a late reader should then get fresh bytes, as from a real port.
constexpr int MaxUnreadBytes = 3000;

std::string errorText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}
} // namespace

PseudoTerminal::~PseudoTerminal()
{
    removeLink();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(std::string &error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        error = errorText("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        error = errorText("grantpt/unlockpt");
        return false;
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        error = errorText("ptsname_r");
        return false;
    }
    m_slavePath = name;

    // Held open for the whole run: the pty dies when its last slave closes,
    // and a program reopening the port must find it there.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0) {
        error = errorText(name);
        return false;
    }
    // Raw at once: the line discipline must not eat or translate a byte
    // (0x0D, 0x11, 0x13, 0x7F ...) before the reader sets the port up.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0) {
        error = errorText("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        error = errorText("tcsetattr");
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

bool PseudoTerminal::createLink(const std::string &link, std::string &error)
{
    const std::string temporary = link + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(m_slavePath.c_str(), temporary.c_str()) != 0) {
        error = errorText(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        error = errorText(link.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    m_link = link;
    return true;
}

void PseudoTerminal::removeLink()
{
    if (m_link.empty())
        return;
    char target[256];
    const ssize_t n = ::readlink(m_link.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, std::size_t(n)) == m_slavePath)
        ::unlink(m_link.c_str());
    m_link.clear();
}

void PseudoTerminal::write(const std::uint8_t *data, std::size_t size)
{
    int unread = 0;
    if (::ioctl(m_slave, TIOCINQ, &unread) == 0 && unread > MaxUnreadBytes)
        ::tcflush(m_slave, TCIFLUSH);

    while (size > 0) {
        const ssize_t n = ::write(m_master, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_dropped += std::int64_t(size);
            return;
        }
        data += n;
        size -= std::size_t(n);
    }
}

bool PseudoTerminal::waitForReader(int timeoutMs, int maxUnread) const
{
    for (int waited = 0; waited <= timeoutMs; ++waited) {
        int unread = 0;
        if (::ioctl(m_slave, TIOCINQ, &unread) != 0 || unread <= maxUnread)
            return true;
        ::usleep(1000);
    }
    return false;
}

} // namespace dtsim
