#pragma once

#include <csignal>

// The signals that end a command early (SIGINT, SIGTERM, SIGHUP and SIGPIPE),
// held back while it works, so that it can look for them between steps, take
// away what it left half done and only then die of the signal, as the shell
// expects. A signal the program was started ignoring stays ignored.
class StopSignals
{
public:
    StopSignals();
    // Lets a held signal through: it ends the program there.
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // One that came and is held, or 0.
    int pending() const;

private:
    sigset_t m_held;
    sigset_t m_before;
};
