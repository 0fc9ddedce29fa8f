/*
 * Paints a percentage over itself on one terminal line and wipes it at the end.
 */
#include "TerminalProgress.h"

#include "base/SaturatingMs.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr qint64 RepaintMs = 250;

} // namespace

TerminalProgress::TerminalProgress(const QString &what)
    : m_what(what), m_terminal(::isatty(STDERR_FILENO) == 1)
{
    m_started.start();
}

void TerminalProgress::update(qint64 done, qint64 total)
{
    // The total is checked too, as no percentage can be made of 0.
    if (!m_terminal || m_started.elapsed() < ShowAfterMs || total <= 0)
        return;
    // The first paint comes at once, later ones at least RepaintMs apart.
    if (m_shown && m_lastShown.elapsed() < RepaintMs)
        return;
    m_lastShown.start();
    m_shown = true;
    std::fprintf(stderr, "\r%s: %3d %%", qUtf8Printable(m_what), int(SaturatingMs::percent(done, total)));
    std::fflush(stderr);
}

void TerminalProgress::finish()
{
    if (!m_shown)
        return;
    // Returns to the line's start and erases to its end.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}
