#include "SenderRecognizer.h"

#include "decode/HubDataId.h"

#include <array>

namespace {

// Signs that must repeat before they count.
constexpr int IdRepeats = 3;
constexpr int WholeGAccels = 30;
constexpr int Groups = 2;
constexpr int GpsStateTemps = 3;

// ArduPilot's 200 ms group starts Temp2, Temp1, fuel, VFAS, in this order
// (libraries/AP_Frsky_Telem/AP_Frsky_D.cpp, 82c18c1ca890d9d2cdeb239972b96fb9d1337c03);
// Betaflight and iNav send Temp1 before Temp2 and VFAS once a second at most.
constexpr std::array<int, 4> ArduPilotGroup{HubDataId::Temperature2, HubDataId::Temperature1, HubDataId::Fuel,
                                            HubDataId::Vfas};

// iNav's Temp1 digits (src/main/telemetry/frsky.c, 075b3fbfc4a7999b7c8c6ebd20cb7c1a35baec5b):
// ones 1, 2, 5 or 6; tens and hundreds sums of 1, 2, 4; ten-thousands at most 5.
bool modeDigits(int value)
{
    const int ones = value % 10;
    return (ones == 1 || ones == 2 || ones == 5 || ones == 6) && value / 10 % 10 <= 7 &&
           value / 100 % 10 <= 7 && value / 10000 <= 5;
}

// iNav's Temp2 with a fix: 1000 + satellites + 100 × HDOP grade, plus 2000
// and 4000 flags (same file); a temperature never reads 1000 °C.
bool gpsStateWithFix(int value)
{
    return value >= 1000 && value <= 7999 && (value / 1000) % 2 == 1;
}

} // namespace

quint64 SenderRecognizer::initiallyWatched()
{
    quint64 watched = 0;
    for (const int id : ArduPilotGroup)
        watched |= bit(id);
    for (const int id : {0x07, 0x08, 0x20, HubDataId::AccelX, HubDataId::AccelY, HubDataId::AccelZ})
        watched |= bit(id);
    return watched;
}

std::optional<SenderRecognizer::Evidence> SenderRecognizer::judge(const HubFrameSample &sample)
{
    if (std::optional<Evidence> e = arduPilotGroup(sample.dataId))
        return e;
    switch (sample.dataId) {
    // Home distance, pitch and roll: iNav only (src/main/telemetry/frsky_d.c,
    // 064a8eec7c8aff9276054fdf9367f374ec695a78).
    case 0x07:
    case 0x08:
    case 0x20:
        if (++m_iNavOnlyIds >= IdRepeats)
            return Evidence{Sender::INav, "iNav: кадры 0x07, 0x08 или 0x20 шлёт только iNav"};
        break;
    case HubDataId::AccelX:
    case HubDataId::AccelY:
    case HubDataId::AccelZ:
        return accel(sample.value);
    case HubDataId::Temperature1:
    case HubDataId::Temperature2:
        return iNavTemperatures(sample.dataId, sample.value);
    }
    return std::nullopt;
}

// Betaflight cuts the acceleration to whole g before sending milli-g
// (frsky_hub.c, 301d01ab); a real accelerometer is never that coarse.
std::optional<SenderRecognizer::Evidence> SenderRecognizer::accel(qint16 value)
{
    if (value % 1000 != 0) {
        // A fine value rules Betaflight out for good.
        m_watched &= ~(bit(HubDataId::AccelX) | bit(HubDataId::AccelY) | bit(HubDataId::AccelZ));
        return std::nullopt;
    }
    m_accelMoved = m_accelMoved || value != 0;
    if (++m_wholeGAccels >= WholeGAccels && m_accelMoved)
        return Evidence{Sender::Betaflight, "Betaflight: ускорения кратны 1 g"};
    return std::nullopt;
}

std::optional<SenderRecognizer::Evidence> SenderRecognizer::arduPilotGroup(int dataId)
{
    if (dataId == ArduPilotGroup[std::size_t(m_groupStep)])
        ++m_groupStep;
    else
        m_groupStep = dataId == ArduPilotGroup[0] ? 1 : 0;
    if (m_groupStep < int(ArduPilotGroup.size()))
        return std::nullopt;
    m_groupStep = 0;
    if (++m_groups >= Groups)
        return Evidence{Sender::ArduPilot, "ArduPilot: группа Темп. 2, Темп. 1, топливо, напряжение"};
    return std::nullopt;
}

// Betaflight's PDOP × 100 in Temp2 never comes twice running (frsky_hub.c,
// 301d01ab), so a run of GPS-state values with mode digits in Temp1 is iNav's.
std::optional<SenderRecognizer::Evidence> SenderRecognizer::iNavTemperatures(int dataId, qint16 value)
{
    if (m_temp1NotModeDigits)
        return std::nullopt;
    const int unsignedValue = quint16(value);
    if (dataId == HubDataId::Temperature1) {
        m_temp1Seen = true;
        m_temp1NotModeDigits = m_temp1NotModeDigits || !modeDigits(unsignedValue);
        return std::nullopt;
    }
    m_gpsStateTemps = gpsStateWithFix(unsignedValue) ? m_gpsStateTemps + 1 : 0;
    if (m_gpsStateTemps >= GpsStateTemps && m_temp1Seen && !m_temp1NotModeDigits)
        return Evidence{Sender::INav, "iNav: Темп. 1 — режим, Темп. 2 — состояние GPS"};
    return std::nullopt;
}
