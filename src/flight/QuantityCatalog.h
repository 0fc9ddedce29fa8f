#pragma once

#include "Quantity.h"
#include "QuantityId.h"
#include "QuantitySet.h"
#include "decode/HubDataId.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>

// What every quantity is called and how it is shown, in one place: its key,
// unit and staleness, its row on the instruments page, its curve, its csv
// column, the name the stale-value alarm says, and the hub data IDs that
// carry it. Each user keeps only its own layout.
class QuantityCatalog
{
public:
    static constexpr int Count = int(QuantityId::Count);

    struct Entry
    {
        QuantityId id;
        const char *key;        // stable, and the id of its curve
        const char *unit;       // UTF-8; "" for a bare number
        const char *caption;    // the instruments page's row, UTF-8
        int decimals;           // on the page
        bool angle;             // on the page as whole degrees in [0, 360)
        int plotOrder;          // -1: FlightSeries draws no curve of it
        const char *plotLabel;  // the curve's name, UTF-8
        int csvOrder;           // -1: no csv column
        const char *csvName;    // the column's name before its unit, UTF-8
        int csvDecimals;
        const char *spokenName; // nullptr: the stale-value alarm does not watch it
        Quantity::StaleRule stale;
        quint64 hubIds;         // a bit per hub data ID that carries a part of it
    };

    static constexpr int PlotCount = 20;
    // iNav's distance to its home, an ID the hub protocol leaves free.
    static constexpr int ControllerHomeDistanceId = 0x07;
    static constexpr int CsvCount = 36;

private:
    static constexpr quint64 ids(std::initializer_list<int> dataIds)
    {
        quint64 bits = 0;
        for (int id : dataIds)
            bits |= quint64(1) << id;
        return bits;
    }

    using Q = QuantityId;
    static constexpr Quantity::StaleRule Usual{};
    // A GPS update: a frame of any of its parts may complete the fix.
    static const quint64 Position;
    static const quint64 Baro;
    static const quint64 GpsAltitude;
    // Per hub data ID, asked once a frame.
    static const std::array<QuantitySet, 64> CarriedBy;

public:
    // In QuantityId order. The link's four quantities are drawn by
    // SeriesSubscriber, frame by frame, under their key and curve name.
    static const std::array<Entry, Count> Entries;

    static constexpr const Entry &entry(QuantityId id);

    // The entries FlightSeries draws, in its order; those with a csv column, in theirs.
    static constexpr std::array<Entry, PlotCount> plotted();
    static constexpr std::array<Entry, CsvCount> csvColumns();

    // What a model can send of it; no limits where anything goes.
    static constexpr Quantity::Plausible plausible(QuantityId id);
    // A single cell of a LiPo, LiHV or Li-ion pack, loaded or charged.
    static constexpr Quantity::Plausible CellVolts{2.0, 4.5};
    // The cells' sum may be off the pack voltage by this share of it.
    static constexpr double CellSumTolerance = 0.10;

    // The quantities a hub frame of this data ID carries a part of, whether or
    // not the frame completes or changes them.
    static QuantitySet carriedBy(int dataId)
    {
        return unsigned(dataId) < CarriedBy.size() ? CarriedBy[std::size_t(dataId)] : QuantitySet();
    }

private:
    template <std::size_t N> static constexpr std::array<Entry, N> ordered(int Entry::*position);
};

inline constexpr quint64 QuantityCatalog::Position =
    ids({HubDataId::LongitudeWhole, HubDataId::LongitudePart, HubDataId::LatitudeWhole, HubDataId::LatitudePart,
         HubDataId::EastWest, HubDataId::NorthSouth});
inline constexpr quint64 QuantityCatalog::Baro = ids({HubDataId::BaroAltitudeWhole, HubDataId::BaroAltitudePart});
inline constexpr quint64 QuantityCatalog::GpsAltitude =
    ids({HubDataId::GpsAltitudeWhole, HubDataId::GpsAltitudePart});

// clang-format off
inline constexpr std::array<QuantityCatalog::Entry, QuantityCatalog::Count> QuantityCatalog::Entries{{
    // id                  key                         unit      caption                          dec angle  plot label                    csv  name                      dec spoken              stale  hub IDs
    {Q::BatteryVoltage,    "flight.batteryVoltage",    "В",      "Напряжение",                    2,  false, 0,   "Батарея",                0,   "напряжение батареи",      2,  "напряжение",       Usual, ids({HubDataId::Vfas, HubDataId::FasVoltageWhole, HubDataId::FasVoltagePart})},
    {Q::Current,           "flight.current",           "А",      "Ток",                           1,  false, 1,   "Ток",                    1,   "ток",                     1,  "ток",              Usual, ids({HubDataId::Current})},
    {Q::BaroAltitude,      "flight.baroAltitude",      "м",      "Абс. высота",                   1,  false, 3,   "Высота по барометру",    2,   "высота баро",             2,  "высота",           Usual, Baro},
    {Q::RelativeAltitude,  "flight.altitude",          "м",      "Высота",                        1,  false, 2,   "Высота",                 3,   "высота над стартом",      2,  nullptr,            Usual, Baro},
    {Q::VerticalSpeed,     "flight.verticalSpeed",     "м/с",    "Вариометр",                     1,  false, 4,   "Вертикальная скорость",  4,   "вертикальная скорость",   2,  "вариометр",        Usual, ids({HubDataId::VerticalSpeed})},
    {Q::GpsAltitude,       "flight.gpsAltitude",       "м",      "Высота GPS",                    1,  false, 5,   "Высота GPS",             5,   "высота GPS",              2,  "высота GPS",       Usual, GpsAltitude},
    {Q::AltitudeAboveHome, "flight.altitudeAboveHome", "м",      "Выше дома",                     1,  false, 6,   "Высота над домом",       6,   "высота над домом",        2,  nullptr,            Usual, GpsAltitude},
    {Q::GroundSpeed,       "flight.groundSpeed",       "км/ч",   "Скорость",                      1,  false, 7,   "Скорость",               7,   "скорость над землёй",     2,  "скорость",         Usual, ids({HubDataId::GpsSpeedWhole, HubDataId::GpsSpeedPart})},
    {Q::Course,            "flight.course",            "°",      "Курс",                          0,  true,  8,   "Курс",                   8,   "курс",                    2,  nullptr,            Usual, ids({HubDataId::CourseWhole, HubDataId::CoursePart})},
    {Q::DistanceToHome,    "flight.distanceToHome",    "м",      "До дома",                       0,  false, 9,   "Расстояние до дома",     9,   "расстояние до дома",      1,  nullptr,            Usual, Position},
    {Q::BearingFromHome,   "flight.bearingFromHome",   "°",      "Азимут",                        0,  true,  10,  "Направление от дома",    10,  "пеленг от дома",          1,  nullptr,            Usual, Position},
    {Q::Temperature1,      "flight.temperature1",      "°C",     "Темп. 1",                       0,  false, 11,  "Температура 1",          11,  "температура 1",           0,  "температура один", Usual, ids({HubDataId::Temperature1})},
    {Q::Temperature2,      "flight.temperature2",      "°C",     "Темп. 2",                       0,  false, 12,  "Температура 2",          12,  "температура 2",           0,  "температура два",  Usual, ids({HubDataId::Temperature2})},
    {Q::Rpm,               "flight.rpm",               "об/мин", "Обороты",                       0,  false, 13,  "Обороты",                13,  "обороты",                 0,  "обороты",          Usual, ids({HubDataId::Rpm})},
    {Q::Fuel,              "flight.fuel",              "%",      "Топливо",                       0,  false, 14,  "Топливо",                14,  "топливо",                 0,  "топливо",          Usual, ids({HubDataId::Fuel})},
    {Q::AccelX,            "flight.accelX",            "g",      "Ускорение X",                   2,  false, 15,  "Ускорение X",            15,  "ускорение X",             3,  nullptr,            Usual, ids({HubDataId::AccelX})},
    {Q::AccelY,            "flight.accelY",            "g",      "Ускорение Y",                   2,  false, 16,  "Ускорение Y",            16,  "ускорение Y",             3,  nullptr,            Usual, ids({HubDataId::AccelY})},
    {Q::AccelZ,            "flight.accelZ",            "g",      "Ускорение Z",                   2,  false, 17,  "Ускорение Z",            17,  "ускорение Z",             3,  nullptr,            Usual, ids({HubDataId::AccelZ})},
    {Q::A1,                "link.a1",                  "",       "A1, отсчёт",                    0,  false, -1,  "A1",                     18,  "A1",                      0,  nullptr,            Usual, 0},
    {Q::A2,                "link.a2",                  "",       "A2, отсчёт",                    0,  false, -1,  "A2",                     19,  "A2",                      0,  nullptr,            Usual, 0},
    {Q::UplinkRssi,        "link.uplinkRssi",          "",       "Сигнал передатчика\nна модели", 0,  false, -1,  "RSSI модели",            20,  "RSSI приёмника модели",   0,  nullptr,            Usual, 0},
    {Q::DownlinkRssi,      "link.downlinkRssi",        "",       "Сигнал телеметрии\nна пульте",  0,  false, -1,  "RSSI телеметрии",        21,  "RSSI модуля передатчика", 0,  nullptr,            Usual, 0},
    {Q::Latitude,          "flight.latitude",          "°",      "Широта",                        6,  false, -1,  nullptr,                  22,  "широта",                  7,  nullptr,            Usual, Position},
    {Q::Longitude,         "flight.longitude",         "°",      "Долгота",                       6,  false, -1,  nullptr,                  23,  "долгота",                 7,  nullptr,            Usual, Position},
    {Q::LowestCell,        "flight.lowestCell",        "В",      "Мин. банка",                    2,  false, 18,  "Мин. банка",             24,  "мин. элемент",            3,  nullptr,            Usual, ids({HubDataId::CellVolts})},
    {Q::CellSum,           "flight.cellSum",           "В",      "Сумма банок",                   2,  false, 19,  "Сумма банок",            25,  "сумма элементов",         3,  nullptr,            Usual, ids({HubDataId::CellVolts})},
    // What only a flight controller sends (SenderConventions); csv columns after all the others, uptime last.
    {Q::FlightMode,        "flight.flightMode",        "",       "Режим",                         0,  false, -1,  "Режим полёта (номер)",   26,  "режим полёта",            0,  nullptr,            Usual, ids({HubDataId::Temperature1})},
    {Q::Armed,             "flight.armed",             "",       "Взведён",                       0,  false, -1,  nullptr,                  27,  "взведён",                 0,  nullptr,            Usual, ids({HubDataId::Temperature1})},
    {Q::Satellites,        "flight.satellites",        "",       "Спутники",                      0,  false, -1,  "Спутники",               28,  "спутников",               0,  nullptr,            Usual, ids({HubDataId::Temperature2})},
    {Q::GpsFixType,        "flight.gpsFixType",        "",       "Фиксация GPS",                  0,  false, -1,  nullptr,                  29,  "тип фиксации GPS",        0,  nullptr,            Usual, ids({HubDataId::Temperature2})},
    {Q::Dop,               "flight.dop",               "",       "Точность GPS (DOP)",            1,  false, -1,  "Точность GPS (DOP)",     30,  "DOP",                     2,  nullptr,            Usual, ids({HubDataId::Temperature2})},
    {Q::HomeSet,           "flight.homeSet",           "",       "Дом записан",                   0,  false, -1,  nullptr,                  31,  "дом записан",             0,  nullptr,            Usual, ids({HubDataId::Temperature2})},
    {Q::Uptime,            "flight.uptime",            "с",      "Время работы контроллера",      0,  false, -1,  nullptr,                  35, "время работы контроллера", 0, nullptr,            Usual, ids({HubDataId::HourMinute, HubDataId::Second})},
    {Q::Throttle,          "flight.throttle",          "%",      "Газ",                           0,  false, -1,  nullptr,                  32,  "газ",                     1,  nullptr,            Usual, ids({HubDataId::Rpm})},
    {Q::FuelDrawn,         "flight.fuelDrawn",         "мА·ч",   "Израсходовано по контроллеру",  0,  false, -1,  nullptr,                  33,  "израсходовано по контроллеру", 0, nullptr,  Usual, ids({HubDataId::Fuel})},
    {Q::ControllerHomeDistance, "flight.controllerHomeDistance", "м", "До дома по контроллеру",   0,  false, -1,  nullptr,                  34,  "расстояние до дома по контроллеру", 0, nullptr, Usual, ids({ControllerHomeDistanceId})},
}};
// clang-format on

inline constexpr std::array<QuantitySet, 64> QuantityCatalog::CarriedBy = [] {
    std::array<QuantitySet, 64> sets{};
    for (const Entry &e : Entries) {
        for (int id = 0; id < 64; ++id) {
            if ((e.hubIds >> id) & 1)
                sets[std::size_t(id)].insert(e.id);
        }
    }
    return sets;
}();

constexpr const QuantityCatalog::Entry &QuantityCatalog::entry(QuantityId id)
{
    return Entries[std::size_t(id)];
}

// Wide enough for any model that flies; an altitude may climb or fall at
// most 100 m/s, and frames queued behind a pause arrive together: a step
// within 100 m is always taken.
constexpr Quantity::Plausible QuantityCatalog::plausible(QuantityId id)
{
    constexpr double NoLimit = std::numeric_limits<double>::infinity();
    constexpr Quantity::Plausible Altitude{-NoLimit, NoLimit, 100, 100};
    switch (id) {
    case Q::BatteryVoltage:
        return {0, 60};
    case Q::Current:
        return {-10, 500};
    case Q::BaroAltitude:
        return {-1000, 10000, Altitude.stepPerSecond, Altitude.stepSlack};
    case Q::GpsAltitude:
        return {-1000, 20000, Altitude.stepPerSecond, Altitude.stepSlack};
    case Q::RelativeAltitude:
    case Q::AltitudeAboveHome:
        return Altitude;
    case Q::VerticalSpeed:
        return {-100, 100};
    case Q::GroundSpeed:
        return {0, 600};
    case Q::Temperature1:
    case Q::Temperature2:
        return {-40, 200};
    case Q::Rpm:
        return {0, 200000};
    case Q::Fuel:
        return {0, 100};
    case Q::AccelX:
    case Q::AccelY:
    case Q::AccelZ:
        return {-16, 16};
    default:
        return {};
    }
}

template <std::size_t N>
constexpr std::array<QuantityCatalog::Entry, N> QuantityCatalog::ordered(int Entry::*position)
{
    std::array<Entry, N> result{};
    for (const Entry &e : Entries) {
        if (e.*position >= 0 && e.*position < int(N))
            result[std::size_t(e.*position)] = e;
    }
    return result;
}

constexpr std::array<QuantityCatalog::Entry, QuantityCatalog::PlotCount> QuantityCatalog::plotted()
{
    return ordered<PlotCount>(&Entry::plotOrder);
}

constexpr std::array<QuantityCatalog::Entry, QuantityCatalog::CsvCount> QuantityCatalog::csvColumns()
{
    return ordered<CsvCount>(&Entry::csvOrder);
}

static_assert(
    [] {
        for (int i = 0; i < QuantityCatalog::Count; ++i) {
            if (int(QuantityCatalog::Entries[std::size_t(i)].id) != i)
                return false;
        }
        return true;
    }(),
    "entry(id) indexes the table by id");
