#pragma once

#include <QString>

// Removes leading and trailing characters whose code is 32 or below: spaces,
// tabs, line breaks and other control characters. QString::trimmed() is not
// the same: it also eats other Unicode spaces and keeps controls such as 0x01.
class ControlTrim
{
public:
    static QString trimmed(const QString &text)
    {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && text.at(begin).unicode() <= 32)
            ++begin;
        while (end > begin && text.at(end - 1).unicode() <= 32)
            --end;
        return text.sliced(begin, end - begin);
    }
};
