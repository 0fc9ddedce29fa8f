#pragma once

#include <QString>

// The operating system's text for an error code, as the connection's log
// lines quote it: no trailing blanks, control characters or full stops.
class SystemMessage
{
public:
    static QString text(int errorCode);
    static QString trimmed(const QString &message);
};
