#pragma once

#include <QElapsedTimer>
#include <QString>

// Progress of a long piece of work on standard error, only when that is a
// terminal and only once the work has taken ShowAfterMs: short work and
// redirected output stay clean.
class TerminalProgress
{
public:
    static constexpr qint64 ShowAfterMs = 2000;

    explicit TerminalProgress(const QString &what);
    void update(qint64 done, qint64 total);
    // Clears the line if one was shown.
    void finish();

private:
    const QString m_what;
    const bool m_terminal;
    QElapsedTimer m_started;
    QElapsedTimer m_lastShown;
    bool m_shown = false;
};
