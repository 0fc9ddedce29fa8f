/*
 * Keeps one constant table with a row per alarm and answers questions about an alarm by looking up
 * its row. The id itself is the index, so nothing is searched and the lookups share no changing
 * state. The text helpers build on the lookups: the unit fixes the number of places, the alarming
 * side fixes which way a value is cut, and the two together give the text shown for a reading.
 */
#include "AlarmCatalog.h"

#include <array>
#include <cmath>

namespace {

using Unit = AlarmCatalog::Unit;

// Rows are filled by position, so a new field has to go into every row at the same place.
struct Entry
{
    // Read as Latin-1, unlike the caption and voice, which are UTF-8; keys therefore stay plain
    // ASCII.
    const char *key;
    const char *caption;
    AlarmSeverity severity;
    bool above;
    Unit unit;
    // Range, threshold and hysteresis are in the row's unit, while the two waits below are in
    // milliseconds. Both limits are 0 for alarms without a threshold.
    double minimum;
    double maximum;
    bool enabled;
    double threshold;
    double hysteresis;
    qint64 debounceMs;
    qint64 repeatMs;
    // May contain the mark from valueMark(), which AlarmEngine replaces with the spoken value.
    const char *voice;
};

// Battery and signal readings dip for a moment on a throttle punch or a turn;
// their debounce keeps such dips quiet. Time conditions carry their own wait.
const std::array<Entry, AlarmCatalog::Count> &entries()
{
    // Rows must stand in the order of AlarmId. A row too many does not compile, but a missing one
    // leaves a zeroed row at the end with null texts.
    static const std::array<Entry, AlarmCatalog::Count> table{{
        {"signalLow", "Сигнал низкий", AlarmSeverity::Warning, false, Unit::Strength, 0, 255, true, 45, 3,
         1000, 15000, "Сигнал низкий, {значение}"},
        {"signalCritical", "Сигнал критический", AlarmSeverity::Critical, false, Unit::Strength, 0, 255, true,
         42, 3, 1000, 10000, "Сигнал критический"},
        {"telemetryLost", "Телеметрия потеряна", AlarmSeverity::Critical, true, Unit::Seconds, 0.5, 60, true,
         1.5, 0, 0, 10000, "Телеметрия потеряна"},
        {"telemetryBack", "Телеметрия восстановлена", AlarmSeverity::Warning, true, Unit::Seconds, 0, 0, true,
         0, 0, 0, 0, "Телеметрия восстановлена"},
        {"cellLow", "Банка низкая", AlarmSeverity::Warning, false, Unit::Volts, 2.5, 4.5, true, 3.5, 0.1,
         2000, 20000, "Батарея: {значение} на банку"},
        {"cellCritical", "Банка критическая", AlarmSeverity::Critical, false, Unit::Volts, 2.5, 4.5, true,
         3.3, 0.1, 2000, 10000, "Батарея критическая: {значение} на банку"},
        {"batteryLow", "Батарея низкая", AlarmSeverity::Warning, false, Unit::Volts, 1, 60, false, 10.5, 0.3,
         2000, 20000, "Батарея: {значение}"},
        {"chargeUsed", "Израсходован заряд", AlarmSeverity::Warning, true, Unit::Percent, 1, 100, false, 80,
         0, 0, 30000, "Израсходовано {значение} заряда"},
        {"altitude", "Высота", AlarmSeverity::Warning, true, Unit::Metres, 1, 10000, true, 120, 5, 1000,
         20000, "Высота {значение}"},
        {"distance", "Удаление", AlarmSeverity::Warning, true, Unit::Metres, 1, 100000, false, 500, 10, 1000,
         20000, "Удаление {значение}"},
        {"hubSilent", "Датчики молчат", AlarmSeverity::Warning, true, Unit::Seconds, 1, 600, true, 5, 0, 0,
         30000, "Датчики молчат"},
        {"staleValue", "Значение не обновляется", AlarmSeverity::Warning, true, Unit::Seconds, 0, 0, false, 0,
         0, 0, 30000, "Нет данных: {значение}"},
        {"flightModeChange", "Смена режима", AlarmSeverity::Warning, true, Unit::Number, 0, 0, true, 0, 0, 0,
         0, "Режим: {значение}"},
        {"fewSatellites", "Мало спутников", AlarmSeverity::Warning, false, Unit::Number, 1, 30, true, 6, 1,
         2000, 30000, "Мало спутников: {значение}"},
        {"modelFailsafe", "Отказ связи на модели", AlarmSeverity::Critical, true, Unit::Number, 0, 0, true, 0,
         0, 0, 10000, "Отказ связи на модели"},
        {"timeLeftLow", "Мало времени полёта", AlarmSeverity::Warning, false, Unit::Minutes, 0.5, 60, false, 2,
         0.5, 2000, 30000, "Батарея: осталось мало"},
        {"timeLeftCallout", "Остаток времени полёта", AlarmSeverity::Warning, false, Unit::Minutes, 0, 0, false,
         0, 0, 0, 0, "Осталось {значение}"},
    }};
    return table;
}

// The index is not checked: id must be a real alarm, never AlarmId::Count.
const Entry &entry(AlarmId id)
{
    return entries()[std::size_t(id)];
}

} // namespace

QString AlarmCatalog::key(AlarmId id)
{
    return QString::fromLatin1(entry(id).key);
}

QString AlarmCatalog::caption(AlarmId id)
{
    return QString::fromUtf8(entry(id).caption);
}

AlarmSeverity AlarmCatalog::severity(AlarmId id)
{
    return entry(id).severity;
}

bool AlarmCatalog::alarmsAbove(AlarmId id)
{
    return entry(id).above;
}

AlarmCatalog::Unit AlarmCatalog::unit(AlarmId id)
{
    return entry(id).unit;
}

bool AlarmCatalog::hasThreshold(AlarmId id)
{
    // These are the rows whose range is 0 to 0. ModelFailsafe still gets compared with its fixed
    // 0, as AlarmEngine feeds it 1 or 0.
    return id != AlarmId::TelemetryBack && id != AlarmId::StaleValue && id != AlarmId::FlightModeChange &&
           id != AlarmId::ModelFailsafe && id != AlarmId::TimeLeftCallout;
}

double AlarmCatalog::minimum(AlarmId id)
{
    return entry(id).minimum;
}

double AlarmCatalog::maximum(AlarmId id)
{
    return entry(id).maximum;
}

int AlarmCatalog::decimals(AlarmId id)
{
    switch (unit(id)) {
    case Unit::Volts:
        return 2;
    case Unit::Seconds:
    case Unit::Minutes:
        return 1;
    default:
        return 0;
    }
}

AlarmRule AlarmCatalog::defaultRule(AlarmId id)
{
    const Entry &e = entry(id);
    // Positional too: swapping threshold with hysteresis, or debounce with repeat, would still
    // compile.
    return {e.enabled, e.threshold, e.hysteresis, e.debounceMs, e.repeatMs, QString::fromUtf8(e.voice)};
}

QString AlarmCatalog::unitText(AlarmId id)
{
    switch (unit(id)) {
    case Unit::Seconds:
        return QStringLiteral("с");
    case Unit::Volts:
        return QStringLiteral("В");
    case Unit::Percent:
        return QStringLiteral("%");
    case Unit::Metres:
        return QStringLiteral("м");
    case Unit::Minutes:
        return QStringLiteral("мин");
    default:
        return QString();
    }
}

double AlarmCatalog::cutTowardsAlarm(AlarmId id, double value, int places)
{
    const double scale = std::pow(10.0, places);
    // The small margin keeps a value that is whole at this scale from moving a step.
    const double scaled = value * scale;
    // In doubles 4.35 * 100 comes out just under 435, and a bare floor would give 4.34; with the
    // margin it stays 4.35.
    return (alarmsAbove(id) ? std::ceil(scaled - 1e-6) : std::floor(scaled + 1e-6)) / scale;
}

QString AlarmCatalog::valueText(AlarmId id, double value)
{
    // Cut before formatting, because formatting alone rounds to nearest: 3.498 would come out as
    // 3.50.
    const QString number = QString::number(cutTowardsAlarm(id, value, decimals(id)), 'f', decimals(id));
    const QString unitName = unitText(id);
    // Strength and Number have no unit text, so they get no trailing space.
    return unitName.isEmpty() ? number : number + u' ' + unitName;
}
