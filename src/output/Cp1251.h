#pragma once

#include <QByteArray>
#include <QStringView>

// Windows-1251, the code page a Russian Windows system writes its ANSI text
// files in. Kept here so the export reads the same on every system.
class Cp1251
{
public:
    // The byte for each code point; one '?' (the code page's default
    // character) for a code point the code page cannot hold.
    static QByteArray encode(QStringView text);
};
