#pragma once

#include "AlarmRule.h"

#include <QString>

// The fixed facts of every alarm: its settings key, caption, severity, the
// side of the threshold that alarms, the unit and the range a threshold may
// take, and the rule it starts with.
class AlarmCatalog
{
public:
    static constexpr int Count = int(AlarmId::Count);
    // Where a voice text takes the value, spoken in words.
    static QString valueMark() { return QStringLiteral("{значение}"); }

    enum class Unit { Strength, Seconds, Volts, Percent, Metres, Number, Minutes, Count };

    static QString key(AlarmId id);
    static QString caption(AlarmId id);
    static AlarmSeverity severity(AlarmId id);
    // True when values above the threshold alarm, false when values below it do.
    static bool alarmsAbove(AlarmId id);
    static Unit unit(AlarmId id);
    // Alarms without a threshold of their own: TelemetryBack follows TelemetryLost,
    // StaleValue follows each quantity's own staleness, FlightModeChange and
    // ModelFailsafe what the flight controller reports, TimeLeftCallout the
    // minutes the settings list.
    static bool hasThreshold(AlarmId id);
    static double minimum(AlarmId id);
    static double maximum(AlarmId id);
    static int decimals(AlarmId id);
    static AlarmRule defaultRule(AlarmId id);
    // `value` to `decimals` places, cut towards the alarm, so that a value just
    // past the threshold never reads as the threshold itself (3.498 V under
    // 3.5 V reads 3.49, 120.3 m over 120 m reads 121).
    static double cutTowardsAlarm(AlarmId id, double value, int decimals);
    // "44", "3.42 В", "1.5 с", "120 м", "80 %".
    static QString valueText(AlarmId id, double value);
    static QString unitText(AlarmId id);
};
