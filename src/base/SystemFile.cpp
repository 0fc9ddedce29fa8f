#include "SystemFile.h"

#include "SystemMessage.h"

#include <cerrno>
#include <unistd.h>

qint64 SystemFile::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(handle(), data + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing taken at all: the device is full.
        setErrorString(SystemMessage::text(n < 0 ? errno : ENOSPC));
        return done > 0 ? done : -1;
    }
    return done;
}
