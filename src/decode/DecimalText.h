#pragma once

#include <QLatin1StringView>

// The decimal text of an integer, no leading zeros, a minus sign when
// negative, built on the stack: the per-byte and per-record paths format
// numbers without allocating.
class DecimalText
{
public:
    explicit DecimalText(int value)
    {
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            *--m_first = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--m_first = '-';
    }
    DecimalText(const DecimalText &) = delete;
    DecimalText &operator=(const DecimalText &) = delete;

    QLatin1StringView view() const { return QLatin1StringView(m_first, m_digits + sizeof m_digits); }

private:
    char m_digits[12];
    char *m_first = m_digits + sizeof m_digits;
};
