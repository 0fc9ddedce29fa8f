#include "FixedDecimal.h"

#include <charconv>
#include <cmath>

void FixedDecimal::append(QByteArray &out, double value, int decimals)
{
    if (!std::isfinite(value))
        return;
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return;
    const char *begin = text;
    if (*begin == '-') {
        bool zero = true;
        for (const char *p = begin + 1; p != end && zero; ++p)
            zero = *p == '0' || *p == '.';
        if (zero)
            ++begin;
    }
    out.append(begin, end - begin);
}
