#pragma once

#include <array>
#include <cstddef>

// The record's slot map, in one place: which slot holds each shown value, and
// where the table, the live edits and the template show it. Hub values sit in
// the slot of their data ID; the link values in slots 41 to 44.
class RecordSlots
{
public:
    static constexpr int RssiTx = 41;
    static constexpr int RssiRx = 42;
    static constexpr int A1 = 43;
    static constexpr int A2 = 44;

    enum class Source { Hub, LinkRssiTx, LinkRssiRx, LinkA1, LinkA2 };

    struct Value
    {
        int slot;              // the data ID for a hub value
        int fraction;          // the fraction's slot of a two-part value, -1 otherwise
        Source source;
        int tableRow;          // -1: not in the table
        const char *caption;   // the table row's caption, UTF-8
        int liveOrder;         // -1: no live edit
        const char *liveEdit;  // the live edit's objectName
        int templateStep;      // -1: no template tag
        const char *templateTag; // the tag edit's start text

        constexpr bool isTwoPart() const { return fraction >= 0; }
    };

    static constexpr int FirstTableRow = 3;
    static constexpr int TableRowCount = 23;
    static constexpr int LiveEditCount = 11;
    static constexpr int TemplateStepCount = 15;

    // clang-format off
    static constexpr std::array<Value, 23> Values{{
        // slot  frac  source              row  caption       live  edit            step  tag
        {41,     -1,   Source::LinkRssiTx, 3,   "RSSI TX",    -1,   nullptr,        13,   "rssitx"},
        {42,     -1,   Source::LinkRssiRx, 4,   "RSSI RX",    -1,   nullptr,        14,   "rssirx"},
        {43,     -1,   Source::LinkA1,     5,   "A1",         -1,   nullptr,        10,   "A1"},
        {44,     -1,   Source::LinkA2,     6,   "A2",         -1,   nullptr,        11,   "A2"},
        {0x28,   -1,   Source::Hub,        7,   "Амперы",     10,   "eAmpere",      3,    "ampere"},
        {0x10,   -1,   Source::Hub,        8,   "Высота",     5,    "eAltitude",    2,    "altitude"},
        {0x11,   0x19, Source::Hub,        9,   "Скорость",   6,    "eSpeed",       4,    "gpsspeed"},
        {0x03,   -1,   Source::Hub,        10,  "Обороты",    3,    "eRPM",         8,    "rpm"},
        {0x04,   -1,   Source::Hub,        11,  "Топливо",    4,    "eFuel",        9,    "fuel"},
        {0x14,   0x1C, Source::Hub,        12,  "Курс",       9,    "eCourse",      7,    "gpscourse"},
        {0x13,   0x1B, Source::Hub,        13,  "Широта",     8,    "eLatitude",    5,    "gpslatitude"},
        {0x12,   0x1A, Source::Hub,        14,  "Долгота",    7,    "eLongtitude",  6,    "gpslongtitude"},
        {0x22,   -1,   Source::Hub,        15,  "E\\W",       -1,   nullptr,        -1,   nullptr},
        {0x23,   -1,   Source::Hub,        16,  "N\\S",       -1,   nullptr,        -1,   nullptr},
        {0x01,   0x09, Source::Hub,        17,  "GPS Выс",    0,    "eGpsAltitude", 12,   "gpsa_ltitude"},
        {0x02,   -1,   Source::Hub,        18,  "Темп1",      1,    "eTemp1",       0,    "temp1"},
        {0x05,   -1,   Source::Hub,        19,  "Темп2",      2,    "eTemp2",       1,    "temp2"},
        {0x24,   -1,   Source::Hub,        20,  "ACC X",      -1,   nullptr,        -1,   nullptr},
        {0x25,   -1,   Source::Hub,        21,  "ACC Y",      -1,   nullptr,        -1,   nullptr},
        {0x26,   -1,   Source::Hub,        22,  "ACC Z",      -1,   nullptr,        -1,   nullptr},
        {0x16,   -1,   Source::Hub,        23,  "GPS Год",    -1,   nullptr,        -1,   nullptr},
        {0x15,   -1,   Source::Hub,        24,  "GPS Мес",    -1,   nullptr,        -1,   nullptr},
        {0x17,   -1,   Source::Hub,        25,  "GPS День",   -1,   nullptr,        -1,   nullptr},
    }};
    // clang-format on

private:
    // Defined before its constexpr callers, which clang requires.
    template <std::size_t N>
    static constexpr std::array<Value, N> ordered(int Value::*position, int first)
    {
        std::array<Value, N> result{};
        for (const Value &value : Values) {
            const int at = value.*position - first;
            if (at >= 0 && at < int(N))
                result[std::size_t(at)] = value;
        }
        return result;
    }

public:
    // The values in table row order (rows 3 to 25).
    static constexpr std::array<Value, TableRowCount> tableRows() { return ordered<TableRowCount>(&Value::tableRow, FirstTableRow); }
    // The values with a live edit, in the order the edits are updated.
    static constexpr std::array<Value, LiveEditCount> liveEdits() { return ordered<LiveEditCount>(&Value::liveOrder, 0); }
    // The values with a template tag, in replacement step order.
    static constexpr std::array<Value, TemplateStepCount> templateSteps()
    {
        return ordered<TemplateStepCount>(&Value::templateStep, 0);
    }
};
