#pragma once

#include <QString>

// The operating system's text for an errno, as the log lines and failure
// messages quote it: no trailing blanks, control characters or full stops.
// Safe from any thread.
class SystemMessage
{
public:
    static QString text(int errorCode);
    static QString trimmed(const QString &message);
};
