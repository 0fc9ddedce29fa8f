#pragma once

#include <QStringView>

#include <algorithm>

// ASCII-only text helpers for the template writer: for ASCII text Qt's
// case-insensitive matching is plain ASCII folding, and doing it here is far
// cheaper than Qt's general folding search.
class AsciiText
{
public:
    static bool isAscii(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    }

    static char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

    // Case-insensitive search of ASCII `tag` in ASCII `text`, from `from` on.
    static qsizetype indexOfIgnoringCase(QStringView text, QStringView tag, qsizetype from)
    {
        const char16_t first = lower(tag.front().unicode());
        for (qsizetype at = from; at + tag.size() <= text.size(); ++at) {
            if (lower(text[at].unicode()) != first)
                continue;
            qsizetype i = 1;
            while (i < tag.size() && lower(text[at + i].unicode()) == lower(tag[i].unicode()))
                ++i;
            if (i == tag.size())
                return at;
        }
        return -1;
    }
};
