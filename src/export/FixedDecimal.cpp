/*
 * Formats doubles by rounding them to a scaled integer and placing the point among its digits.
 * Values too large for that, or with more decimals than the scale table holds, go to
 * std::to_chars.
 */
#include "FixedDecimal.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double Scale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Below this a scaled value is an exact integer in a double.
constexpr double ExactLimit = 9e15;

int writeScaled(char *out, qint64 scaled, int decimals)
{
    quint64 magnitude = scaled < 0 ? quint64(-scaled) : quint64(scaled);
    char digits[24];
    int count = 0;
    // Digits come lowest first, and at least decimals + 1 of them, so that a zero stands before
    // the point: 5 with two decimals gives "0.05".
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 || count <= decimals);
    char *p = out;
    if (scaled < 0)
        *p++ = '-';
    for (int i = count - 1; i >= 0; --i) {
        *p++ = digits[i];
        if (i == decimals && decimals > 0)
            *p++ = '.';
    }
    return int(p - out);
}

int writeLarge(char *out, double value, int decimals)
{
    const auto [end, error] =
        std::to_chars(out, out + FixedDecimal::MaxSize, value, std::chars_format::fixed, decimals);
    // A number that does not fit in MaxSize characters writes nothing.
    return error == std::errc() ? int(end - out) : 0;
}

} // namespace

int FixedDecimal::write(char *out, double value, int decimals)
{
    if (!std::isfinite(value))
        return 0;
    // With seven decimals this path reaches values just under 9e8; -3.2 with two becomes -320,
    // then "-3.20".
    if (decimals >= 0 && decimals < int(std::size(Scale)) && std::abs(value) * Scale[decimals] < ExactLimit)
        return writeScaled(out, std::llround(value * Scale[decimals]), decimals);
    return writeLarge(out, value, decimals);
}

void FixedDecimal::append(QByteArray &out, double value, int decimals)
{
    char text[MaxSize];
    out.append(text, write(text, value, decimals));
}
