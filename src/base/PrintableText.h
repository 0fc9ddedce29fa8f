#pragma once

#include <QString>

// A name from a file or the command line as a terminal may be shown it:
// control characters (C0, DEL, C1) become \n, \r, \t or \xNN, so that a NUL
// cannot cut a report and an escape sequence cannot reach the terminal.
// Everything else, Cyrillic included, stays as it is.
class PrintableText
{
public:
    static QString escaped(const QString &text);
    static bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }
};
