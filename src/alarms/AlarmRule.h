#pragma once

#include <QString>

enum class AlarmId {
    SignalLow,
    SignalCritical,
    TelemetryLost,
    TelemetryBack,
    CellLow,
    CellCritical,
    BatteryLow,
    ChargeUsed,
    Altitude,
    Distance,
    HubSilent,
    StaleValue,
    FlightModeChange,
    FewSatellites,
    ModelFailsafe,
    TimeLeftLow,
    TimeLeftCallout,
    Count
};

enum class AlarmSeverity { Warning, Critical };

// What the pilot can change of one alarm. The threshold is in the alarm's
// unit (AlarmCatalog); the hysteresis is how far back past the threshold the
// value must come before the alarm clears; the debounce is how long the
// condition must hold before the alarm fires; a repeat of 0 never repeats.
struct AlarmRule
{
    bool enabled = true;
    double threshold = 0;
    double hysteresis = 0;
    qint64 debounceMs = 0;
    qint64 repeatMs = 0;
    QString voiceText;
};
