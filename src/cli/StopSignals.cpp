/*
 * Blocks the stopping signals while the object lives, lets the caller ask whether one is waiting,
 * and puts the old mask back at the end.
 */
#include "StopSignals.h"

#include <pthread.h>

namespace {

constexpr int Stopping[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

bool ignored(int number)
{
    struct sigaction current
    {
    };
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

StopSignals::StopSignals()
{
    sigemptyset(&m_held);
    for (const int number : Stopping) {
        // A blocked signal is kept even when ignored, and would look like a request.
        if (!ignored(number))
            sigaddset(&m_held, number);
    }
    pthread_sigmask(SIG_BLOCK, &m_held, &m_before);
}

StopSignals::~StopSignals()
{
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

int StopSignals::pending() const
{
    sigset_t set;
    if (sigpending(&set) != 0)
        return 0;
    // The order of Stopping decides: with SIGTERM and SIGHUP both waiting, SIGTERM is returned.
    // Signals left out of m_held are passed over.
    for (const int number : Stopping) {
        if (sigismember(&m_held, number) && sigismember(&set, number))
            return number;
    }
    return 0;
}
