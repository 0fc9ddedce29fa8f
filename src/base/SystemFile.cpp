#include "SystemFile.h"

#include "SystemMessage.h"

#include <cerrno>
#include <unistd.h>

qint64 SystemFile::writeSome(int descriptor, const char *data, qint64 size, int *errorCode)
{
    qint64 done = 0;
    *errorCode = 0;
    while (done < size) {
        const ssize_t n = ::write(descriptor, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing taken at all: the device is full.
        *errorCode = n < 0 ? errno : ENOSPC;
        break;
    }
    return done;
}

bool SystemFile::writeAll(int descriptor, QByteArrayView bytes, QString *reason)
{
    int errorCode = 0;
    writeSome(descriptor, bytes.data(), bytes.size(), &errorCode);
    if (errorCode != 0 && reason)
        *reason = SystemMessage::text(errorCode);
    return errorCode == 0;
}

qint64 SystemFile::writeData(const char *data, qint64 size)
{
    int errorCode = 0;
    const qint64 done = writeSome(handle(), data, size, &errorCode);
    if (errorCode == 0)
        return done;
    setErrorString(SystemMessage::text(errorCode));
    return done > 0 ? done : -1;
}
