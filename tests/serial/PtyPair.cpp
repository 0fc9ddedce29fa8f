/*
 * Opens a pseudo-terminal pair, feeds bytes into the master and counts what is still unread on the
 * slave. Both descriptors stay at -1 when opening fails.
 */
#include "PtyPair.h"

#include <cerrno>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyPair::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so each pass resumes at done.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int PtyPair::pendingOnSlave() const
{
    int count = 0;
    return ::ioctl(m_slave, FIONREAD, &count) == 0 ? count : -1;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Keeps the destructor from closing the descriptor twice.
    m_master = -1;
}
