#pragma once

#include <QString>

// A line on standard error. Messages quote names from the command line and
// from files, so their control characters are shown escaped.
class CliMessage
{
public:
    // "dtelemetry-cli: <message>".
    static void error(const QString &message);
    // The line as it is, for the log and status lines of record.
    static void line(const QString &text);
};
