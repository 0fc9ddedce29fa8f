/*
 * Polls one descriptor once and sorts the outcome into three results.
 */
#include "ReadWait.h"

#include <cerrno>
#include <poll.h>

ReadWait::Result ReadWait::on(int fd, short events, std::chrono::milliseconds wait, int *error)
{
    pollfd ready = {fd, events, 0};
    const int polled = ::poll(&ready, 1, int(wait.count()));
    if (polled < 0) {
        if (errno == EINTR)
            return Result::Nothing;
        *error = errno;
        return Result::Failed;
    }
    if (polled == 0)
        return Result::Nothing;
    if (ready.revents & POLLNVAL) {
        *error = EBADF;
        return Result::Failed;
    }
    // A hang-up or error event counts as ready too, so the read that follows meets it.
    return Result::Ready;
}
