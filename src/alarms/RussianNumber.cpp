/*
 * Builds Russian number phrases from word tables. words() splits a number into thousands and the
 * rest, each worded by appendBelowThousand(), and plural() picks the noun form from the last two
 * digits. The unit methods round first, then give the same rounded number to both, so the numeral
 * and its noun agree.
 */
#include "RussianNumber.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

const char *const Units[] = {"",           "один",        "два",        "три",          "четыре",
                             "пять",       "шесть",       "семь",       "восемь",       "девять",
                             "десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                             "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char *const Tens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                            "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char *const Hundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// 1–999 in words; "одна", "две" in the feminine.
void appendBelowThousand(QStringList &out, int n, RussianNumber::Gender gender)
{
    if (n >= 100)
        out << QString::fromUtf8(Hundreds[n / 100]);
    n %= 100;
    // Below 20 the Units table has a word for each number, so only 20 and up split into tens and a
    // unit: 342 gives "триста", "сорок", "два", while 315 gives "триста", "пятнадцать".
    if (n >= 20) {
        out << QString::fromUtf8(Tens[n / 10]);
        n %= 10;
    }
    if (n == 0)
        return;
    if (gender == RussianNumber::Gender::Feminine && (n == 1 || n == 2))
        out << QString::fromUtf8(n == 1 ? "одна" : "две");
    else
        out << QString::fromUtf8(Units[n]);
}

} // namespace

QString RussianNumber::words(qint64 n, Gender gender)
{
    if (n == 0)
        return QStringLiteral("ноль");
    QStringList out;
    if (n < 0)
        out << QStringLiteral("минус");
    qint64 rest = std::llabs(n) % 1000000;
    const int thousands = int(rest / 1000);
    if (thousands > 0) {
        // "тысяча" is feminine whatever the counted noun is, so 2000 metres start with "две
        // тысячи". A zero remainder then adds no word.
        appendBelowThousand(out, thousands, Gender::Feminine);
        out << plural(thousands, QStringLiteral("тысяча"), QStringLiteral("тысячи"), QStringLiteral("тысяч"));
    }
    appendBelowThousand(out, int(rest % 1000), gender);
    return out.join(u' ');
}

QString RussianNumber::plural(qint64 n, const QString &one, const QString &few, const QString &many)
{
    const qint64 lastTwo = std::llabs(n) % 100;
    const qint64 last = lastTwo % 10;
    // The teens go before the last digit is looked at: 11 and 112 take the many form although they
    // end in 1 and 2, while 21 takes one and 22 takes few.
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

// A fraction makes the noun genitive singular: "три и четыре десятых вольта".
QString RussianNumber::volts(double value)
{
    // Rounding to tenths comes before the split, so a carry reaches the whole volts: 11.96 becomes
    // 120 tenths and reads as twelve volts, never eleven and ten tenths.
    const qint64 tenthsTotal = std::llround(std::abs(value) * 10);
    const qint64 whole = tenthsTotal / 10;
    const qint64 tenths = tenthsTotal % 10;
    // The sign is put here because `whole` has lost it: -0.4 would otherwise sound positive. A
    // value that rounds to zero, such as -0.04, gets no minus.
    QString text = value < 0 && tenthsTotal > 0 ? QStringLiteral("минус ") : QString();
    text += words(whole);
    if (tenths == 0)
        return text + u' ' +
               plural(whole, QStringLiteral("вольт"), QStringLiteral("вольта"), QStringLiteral("вольт"));
    // The numeral agrees with the feminine "десятая", hence "одна десятая" and "две десятых".
    return text + QStringLiteral(" и ") + words(tenths, Gender::Feminine) + u' ' +
           plural(tenths, QStringLiteral("десятая"), QStringLiteral("десятых"), QStringLiteral("десятых")) +
           QStringLiteral(" вольта");
}

QString RussianNumber::metres(double value)
{
    const qint64 n = std::llround(value);
    return words(n) + u' ' +
           plural(n, QStringLiteral("метр"), QStringLiteral("метра"), QStringLiteral("метров"));
}

QString RussianNumber::seconds(double value)
{
    const qint64 n = std::llround(value);
    return words(n, Gender::Feminine) + u' ' +
           plural(n, QStringLiteral("секунда"), QStringLiteral("секунды"), QStringLiteral("секунд"));
}

QString RussianNumber::minutes(double value)
{
    const qint64 n = std::llround(value);
    return words(n, Gender::Feminine) + u' ' +
           plural(n, QStringLiteral("минута"), QStringLiteral("минуты"), QStringLiteral("минут"));
}

QString RussianNumber::percent(double value)
{
    const qint64 n = std::llround(value);
    return words(n) + u' ' +
           plural(n, QStringLiteral("процент"), QStringLiteral("процента"), QStringLiteral("процентов"));
}
