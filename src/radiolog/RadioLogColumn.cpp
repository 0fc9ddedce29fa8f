/*
 * Works out from a column's header which quantity it holds and how to convert its numbers. The
 * label picks a sensor, the bracketed text picks a unit, and both must share a dimension. The
 * unit's factor to a base unit and the quantity's factor to the program's unit are then merged
 * into one linear conversion. A header that fails at some step stays ignored but keeps its label
 * and unit, so it can still be named to the user.
 */
#include "RadioLogColumn.h"

#include <array>
#include <optional>

namespace {

// Ties the sensor table to the unit table, so that an altitude logged in volts, say, is refused
// instead of being scaled wrongly.
enum class Dimension { None, Volts, Amps, Length, Speed, Temperature, Percent, Rpm, Acceleration, Angle, Signal };

struct Sensor
{
    const char *label;
    QuantityId id;
    Dimension dimension;
};

using Q = QuantityId;
using D = Dimension;

// A1 and A2 are logged in volts; the sensor's default ratio of 13.2 V at the
// full 255 (EdgeTX frskyDSetDefault: custom.ratio = 132) turns them back to
// the receiver's byte.
constexpr double AnalogFullScaleVolts = 13.2;

constexpr std::array Sensors{
    Sensor{"RSSI", Q::UplinkRssi, D::Signal},
    Sensor{"A1", Q::A1, D::Volts},
    Sensor{"A2", Q::A2, D::Volts},
    Sensor{"RPM", Q::Rpm, D::Rpm},
    Sensor{"Fuel", Q::Fuel, D::Percent},
    Sensor{"Tmp1", Q::Temperature1, D::Temperature},
    Sensor{"Tmp2", Q::Temperature2, D::Temperature},
    Sensor{"Curr", Q::Current, D::Amps},
    Sensor{"AccX", Q::AccelX, D::Acceleration},
    Sensor{"AccY", Q::AccelY, D::Acceleration},
    Sensor{"AccZ", Q::AccelZ, D::Acceleration},
    Sensor{"VSpd", Q::VerticalSpeed, D::Speed},
    Sensor{"VFAS", Q::BatteryVoltage, D::Volts},
    Sensor{"Alt", Q::BaroAltitude, D::Length},
    Sensor{"GSpd", Q::GroundSpeed, D::Speed},
    Sensor{"Hdg", Q::Course, D::Angle},
    Sensor{"Cels", Q::CellSum, D::Volts},
    Sensor{"GAlt", Q::GpsAltitude, D::Length},
};

// The base value is the logged number times `factor` plus `offset`: 212 °F gives 1060/9 - 160/9 =
// 100 °C.
struct Unit
{
    const char *text;
    Dimension dimension;
    double factor; // to volts, amps, metres, m/s, °C, …
    double offset;
};

constexpr std::array Units{
    Unit{"V", D::Volts, 1, 0},
    Unit{"A", D::Amps, 1, 0},
    Unit{"mA", D::Amps, 0.001, 0},
    Unit{"m", D::Length, 1, 0},
    Unit{"ft", D::Length, 0.3048, 0},
    Unit{"km", D::Length, 1000, 0},
    Unit{"kts", D::Speed, 1852.0 / 3600, 0},
    Unit{"kmh", D::Speed, 1 / 3.6, 0},
    Unit{"mph", D::Speed, 0.44704, 0},
    Unit{"m/s", D::Speed, 1, 0},
    Unit{"f/s", D::Speed, 0.3048, 0},
    Unit{"°C", D::Temperature, 1, 0},
    Unit{"@C", D::Temperature, 1, 0},
    Unit{"°F", D::Temperature, 5.0 / 9, -160.0 / 9},
    Unit{"@F", D::Temperature, 5.0 / 9, -160.0 / 9},
    Unit{"%", D::Percent, 1, 0},
    Unit{"rpm", D::Rpm, 1, 0},
    Unit{"g", D::Acceleration, 1, 0},
    Unit{"°", D::Angle, 1, 0},
    Unit{"@", D::Angle, 1, 0},
    Unit{"dB", D::Signal, 1, 0},
};

std::optional<Sensor> sensorOf(QStringView label)
{
    for (const Sensor &s : Sensors) {
        // The whole label must match, apart from case, so "GAlt" is not taken for "Alt".
        if (label.compare(QLatin1StringView(s.label), Qt::CaseInsensitive) == 0)
            return s;
    }
    return std::nullopt;
}

// A label without a unit: the dimensionless ones, and RSSI, which a D-series
// link logs as a bare number.
std::optional<Unit> unitOf(QStringView text, Dimension expected)
{
    if (text.isEmpty()) {
        if (expected == D::Signal || expected == D::Rpm || expected == D::Percent)
            return Unit{"", expected, 1, 0};
        return std::nullopt;
    }
    for (const Unit &u : Units) {
        // Units are compared with case, unlike labels. The table's texts are UTF-8 because of the
        // degree sign, so they are decoded first.
        if (text == QString::fromUtf8(u.text))
            return u;
    }
    return std::nullopt;
}

// The program's unit for the quantity, from the dimension's base unit.
double pilotFactor(QuantityId id)
{
    switch (id) {
    case Q::GroundSpeed:
        return 3.6;
    case Q::A1:
    case Q::A2:
        // 6.6 V, half of the full scale, becomes 127.5; rounding is left to the code that uses the
        // value.
        return 255 / AnalogFullScaleVolts;
    default:
        return 1;
    }
}

} // namespace

RadioLogColumn RadioLogColumn::fromHeader(QStringView header)
{
    RadioLogColumn column;
    const QStringView text = header.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // In "VFAS(V)" the bracket is at 4 of 7 characters, which leaves a unit of 7 - 4 - 2 = 1
    // character. A text that begins with a bracket has no label before it and is taken whole as
    // one.
    const bool bracketed = open > 0 && text.endsWith(QLatin1Char(')'));
    const QStringView label = bracketed ? text.first(open) : text;
    column.m_label = label.toString();
    if (bracketed)
        column.m_unit = text.sliced(open + 1, text.size() - open - 2).toString();
    // "GPS" with a unit in brackets is no position; it goes on to the sensor table, which has no
    // such label, and stays ignored.
    if (label.compare(QLatin1StringView("GPS"), Qt::CaseInsensitive) == 0 && !bracketed) {
        column.m_kind = Kind::Position;
        return column;
    }
    const std::optional<Sensor> sensor = sensorOf(label);
    if (!sensor)
        return column;
    const std::optional<Unit> unit = unitOf(column.m_unit, sensor->dimension);
    if (!unit || unit->dimension != sensor->dimension)
        return column;
    column.m_kind = Kind::Quantity;
    column.m_quantity = sensor->id;
    const double toPilot = pilotFactor(sensor->id);
    column.m_factor = unit->factor * toPilot;
    // The offset needs the second factor as well, since it is added after the logged number has
    // been scaled. For "GSpd(kts)" the merged factor is 1852/3600 * 3.6 = 1.852, so 10 kts becomes
    // 18.52 km/h.
    column.m_offset = unit->offset * toPilot;
    return column;
}
