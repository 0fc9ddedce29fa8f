/*
 * Turns the mode numbers of iNav and ArduPilot into Russian names. iNav's number is taken apart
 * digit by digit, each digit a sum of flags, and the names found are joined in table order.
 * ArduPilot's number is an index into a table chosen by vehicle, and vehicleProvedBy tells the
 * vehicle from numbers that just one of the two tables names.
 */
#include "FlightModeNames.h"

#include <QStringList>

#include <array>

namespace {

// The value is a flag of 1, 2, 4 or 8 times its decimal place; hasFlag relies on that form.
struct Digit
{
    int value;
    const char *name;
};

// iNavFlight/inav src/main/telemetry/frsky.c (075b3fbfc4a7999b7c8c6ebd20cb7c1a35baec5b):
// a digit a place, sums of its flags; one of 8000, 2000, 4000 at most, and
// failsafe hides autotune.
constexpr std::array<Digit, 13> INavModes{{
    {10, "Угол"},
    {20, "Горизонт"},
    {40, "Ручной"},
    {100, "Удержание курса"},
    {200, "Удержание высоты"},
    {400, "Удержание позиции"},
    {1000, "Возврат домой"},
    {2000, "Полёт по точкам"},
    {4000, "Без учёта курса"},
    {8000, "Удержание направления"},
    {10000, "Флапероны"},
    {20000, "Автонастройка"},
    {40000, "Аварийный режим"},
}};

bool hasFlag(int digits, int flag)
{
    // Finds the flag's decimal place, then tests the bit inside that digit. For flag 200 the place
    // is 100: digits 1214 have a 2 there, and 2 & 2 is set, while flag 400 finds 2 & 4 empty. A
    // digit 6 there would hold both 200 and 400.
    int place = 1;
    while (place * 10 <= flag)
        place *= 10;
    return (digits / place % 10) & (flag / place);
}

// ArduPilot/ardupilot ArduCopter/mode.h (006390577252786b80f71828088ca51a3913e9b0).
constexpr std::array<const char *, 29> CopterModes{
    "Стабилизация",     "Акро",
    "Удержание высоты", "Авто (миссия)",
    "Управление с земли", "Зависание",
    "Возврат домой",    "Полёт по кругу",
    nullptr,            "Посадка",
    nullptr,            "Дрейф",
    nullptr,            "Спорт",
    "Переворот",        "Автонастройка",
    "Удержание позиции", "Торможение",
    "Запуск с руки",    "Уклонение (ADS-B)",
    "Управление с земли без GPS", "Возврат по маршруту",
    "Удержание по оптическому датчику", "Следование",
    "Зигзаг",           "Идентификация системы",
    "Авторотация",      "Авто: возврат и посадка",
    "Переворот после падения",
};

// ArduPilot/ardupilot ArduPlane/mode.h (00bc48841c2292adefdc6b536344d3da0eb9018c; 26 from a newer one).
constexpr std::array<const char *, 27> PlaneModes{
    "Ручной",           "Полёт по кругу",
    "Стабилизация",     "Обучение",
    "Акро",             "Полуавтомат A",
    "Полуавтомат B (с высотой)", "Круиз",
    "Автонастройка",    nullptr,
    "Авто (миссия)",    "Возврат домой",
    "Барражирование",   "Взлёт",
    "Уклонение (ADS-B)", "Управление с земли",
    "Инициализация",    "Висение: стабилизация",
    "Висение: удержание высоты", "Висение: удержание позиции",
    "Висение: посадка", "Висение: возврат домой",
    "Висение: автонастройка", "Висение: акро",
    "Парение в потоке", "Снижение кругами и посадка",
    "Автопосадка",
};

template <std::size_t N> const char *lookUp(const std::array<const char *, N> &table, int number)
{
    // Null stands both for a number beyond the table and for a gap inside it, so callers have one
    // case to handle.
    return number >= 0 && number < int(N) ? table[std::size_t(number)] : nullptr;
}

} // namespace

QString FlightModeNames::iNav(int digits)
{
    // 1211 gives "Угол, Удержание высоты, Возврат домой, готов к взведению": a flag in each upper
    // digit, then the arming state from the ones.
    QStringList names;
    for (const Digit &d : INavModes) {
        if (hasFlag(digits, d.value))
            names << QString::fromUtf8(d.name);
    }
    // The 4 bit in the ones digit silences the arming state. Without it the 2 bit decides between
    // the two texts, so 1 reads as ready and 2 or 3 as prevented.
    const int ones = digits % 10;
    if (!(ones & 4))
        names << QString::fromUtf8(ones & 2 ? "взведение запрещено" : "готов к взведению");
    // The list is empty only when the 4 bit is set and no mode flag is.
    return names.isEmpty() ? QStringLiteral("без стабилизации") : names.join(QStringLiteral(", "));
}

QString FlightModeNames::iNavModes(int digits)
{
    // Armed, the ones digit adds no name.
    return iNav(digits / 10 * 10 + 4).toLower();
}

bool FlightModeNames::iNavFailsafe(int digits)
{
    return hasFlag(digits, 40000);
}

QString FlightModeNames::arduPilot(Vehicle vehicle, int number)
{
    const char *name = vehicle == Vehicle::Copter  ? lookUp(CopterModes, number)
                       : vehicle == Vehicle::Plane ? lookUp(PlaneModes, number)
                                                   : nullptr;
    // An unknown vehicle, a gap and a number past the table all end as the bare number, such as
    // "режим 9".
    return name ? QString::fromUtf8(name) : QStringLiteral("режим %1").arg(number);
}

FlightModeNames::Vehicle FlightModeNames::vehicleProvedBy(int number)
{
    // Numbers 9, 27 and 28 have a name in the Copter table and none in the Plane one; 8, 10 and 12
    // are the reverse. A name added to either table can end such a proof, so this list must be
    // kept in step with them.
    switch (number) {
    case 9:
    case 27:
    case 28:
        return Vehicle::Copter;
    case 8:
    case 10:
    case 12:
        return Vehicle::Plane;
    default:
        return Vehicle::Unknown;
    }
}
