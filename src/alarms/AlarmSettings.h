#pragma once

#include "AlarmCatalog.h"
#include "AlarmRule.h"

#include <QStringList>

#include <array>
#include <optional>

class QSettings;

// Every alarm's rule, the pack's capacity for the charge alarm and the
// periodic callout, kept under "alarms/" in the program's settings.
class AlarmSettings
{
public:
    enum class CalloutValue { BatteryVoltage, LowestCell, Altitude, Distance, Count };

    // The pack's capacity, which the time left reckons with too. 0 when not
    // known: the charge alarm then says nothing.
    static constexpr const char *CapacityKey = "alarms/capacityMah";
    static constexpr double DefaultCapacityMah = 2200;
    static constexpr double MinCapacityMah = 50;
    static constexpr double MaxCapacityMah = 100000;
    static constexpr int MinCalloutSeconds = 5;
    static constexpr int MaxCalloutSeconds = 600;
    static constexpr int MinRepeatSeconds = 0;
    static constexpr int MaxRepeatSeconds = 600;

    AlarmSettings();

    AlarmRule &rule(AlarmId id) { return m_rules[std::size_t(id)]; }
    const AlarmRule &rule(AlarmId id) const { return m_rules[std::size_t(id)]; }

    double capacityMah = DefaultCapacityMah;
    bool muted = false;
    bool calloutEnabled = false;
    int calloutSeconds = 30;
    CalloutValue calloutValue = CalloutValue::BatteryVoltage;
    // The minutes left the time-left callout says, the most first.
    QList<int> timeLeftMinutes{5, 3, 1};

    // What cannot be read is left at its default; each such key is named in
    // `problems`, so the pilot learns that a setting was lost.
    static AlarmSettings load(QSettings &settings, QStringList *problems = nullptr);
    void save(QSettings &settings) const;

    // A threshold typed by the pilot, with "," or "." as the decimal mark:
    // the number, or nothing and the reason.
    static std::optional<double> parseThreshold(AlarmId id, const QString &text, QString *error);
    static std::optional<int> parseWhole(const QString &text, int minimum, int maximum, QString *error);
    // 0, or from MinCapacityMah to MaxCapacityMah.
    static bool isCapacity(double mah);
    // A capacity as typed: a whole number that isCapacity(); refused with
    // parseWhole()'s reason for the alarm's range.
    static std::optional<int> parseCapacity(const QString &text, QString *error);
    // The capacity kept in `settings`; nothing when none is kept, and the
    // key named in `problems` when what is kept does not read.
    static std::optional<double> loadCapacity(QSettings &settings, QStringList *problems = nullptr);
    static QString calloutCaption(CalloutValue value);
    // "5 3 1" or "5, 3, 1": whole minutes from 1 to 60, kept the most first.
    static std::optional<QList<int>> parseMinutes(const QString &text, QString *error);
    static QString minutesText(const QList<int> &minutes);

private:
    std::array<AlarmRule, AlarmCatalog::Count> m_rules;
};
