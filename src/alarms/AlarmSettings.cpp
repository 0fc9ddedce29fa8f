/*
 * Holds the pilot's alarm choices, moves them to and from QSettings, and parses what is typed for
 * them. A settings object starts from the catalogue's defaults; load() then overwrites just the
 * values that are present and read well, so a damaged entry costs that entry alone and its key
 * goes to the problems list. save() writes under the same keys. The text parsers return nothing on
 * bad input and put a message for the user in the error string when one is given.
 */
#include "AlarmSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <functional>

#include <cmath>
#include <optional>

namespace {

// The stored key is built from the catalogue's key for the alarm, not from the enum's number, so
// reordering AlarmId does not move saved values, while changing a catalogue key orphans them.
QString ruleKey(AlarmId id, const char *field)
{
    return QStringLiteral("alarms/") + AlarmCatalog::key(id) + u'/' + QLatin1String(field);
}

// Absent keys keep the default quietly; present ones that do not read are reported.
std::optional<double> readNumber(QSettings &settings, const QString &key, double minimum, double maximum,
                                 QStringList *problems)
{
    if (!settings.contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = settings.value(key).toString().toDouble(&ok);
    if (ok && std::isfinite(value) && value >= minimum && value <= maximum)
        return value;
    if (problems)
        *problems << key;
    return std::nullopt;
}

std::optional<bool> readBool(QSettings &settings, const QString &key, QStringList *problems)
{
    if (!settings.contains(key))
        return std::nullopt;
    // Compared as text because QVariant::toBool() would take nearly any non-empty word as true;
    // here "yes" or "1" is reported and the default stays.
    const QString text = settings.value(key).toString();
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    if (problems)
        *problems << key;
    return std::nullopt;
}

} // namespace

AlarmSettings::AlarmSettings()
{
    for (int i = 0; i < AlarmCatalog::Count; ++i)
        m_rules[std::size_t(i)] = AlarmCatalog::defaultRule(AlarmId(i));
}

AlarmSettings AlarmSettings::load(QSettings &settings, QStringList *problems)
{
    AlarmSettings result;
    for (int i = 0; i < AlarmCatalog::Count; ++i) {
        const auto id = AlarmId(i);
        // Of a rule, just the switch, threshold, repeat and voice text are stored; hysteresis and
        // debounce always come from the catalogue's defaults.
        AlarmRule &rule = result.rule(id);
        if (const auto on = readBool(settings, ruleKey(id, "enabled"), problems))
            rule.enabled = *on;
        if (AlarmCatalog::hasThreshold(id)) {
            if (const auto v = readNumber(settings, ruleKey(id, "threshold"), AlarmCatalog::minimum(id),
                                          AlarmCatalog::maximum(id), problems))
                rule.threshold = *v;
        }
        if (const auto v = readNumber(settings, ruleKey(id, "repeatSeconds"), MinRepeatSeconds,
                                      MaxRepeatSeconds, problems))
            rule.repeatMs = std::llround(*v * 1000);
        const QString voiceKey = ruleKey(id, "voice");
        // A present but empty text is taken as it is and replaces the default wording; only an
        // absent key keeps it.
        if (settings.contains(voiceKey))
            rule.voiceText = settings.value(voiceKey).toString();
    }
    result.capacityMah = loadCapacity(settings, problems).value_or(result.capacityMah);
    if (const auto on = readBool(settings, QStringLiteral("alarms/muted"), problems))
        result.muted = *on;
    if (const auto on = readBool(settings, QStringLiteral("alarms/callout/enabled"), problems))
        result.calloutEnabled = *on;
    if (const auto v = readNumber(settings, QStringLiteral("alarms/callout/seconds"), MinCalloutSeconds,
                                  MaxCalloutSeconds, problems))
        result.calloutSeconds = int(*v);
    // The upper bound is one below Count, so the cast cannot yield Count itself. A fraction passes
    // the range check and is then cut: 1.9 selects value 1.
    if (const auto v = readNumber(settings, QStringLiteral("alarms/callout/value"), 0,
                                  int(CalloutValue::Count) - 1, problems))
        result.calloutValue = CalloutValue(int(*v));
    const QString minutesKey = QStringLiteral("alarms/timeLeftCallout/minutes");
    if (settings.contains(minutesKey)) {
        // An empty text parses well and gives an empty list, which replaces the default; a bad one
        // leaves the default list whole.
        if (const auto minutes = parseMinutes(settings.value(minutesKey).toString(), nullptr))
            result.timeLeftMinutes = *minutes;
        else if (problems)
            *problems << minutesKey;
    }
    return result;
}

void AlarmSettings::save(QSettings &settings) const
{
    for (int i = 0; i < AlarmCatalog::Count; ++i) {
        const auto id = AlarmId(i);
        const AlarmRule &r = rule(id);
        settings.setValue(ruleKey(id, "enabled"), r.enabled);
        if (AlarmCatalog::hasThreshold(id))
            settings.setValue(ruleKey(id, "threshold"), r.threshold);
        // Stored in seconds, divided as double so that fractions survive: 1500 ms is written as
        // 1.5 and load() rounds it back to 1500.
        settings.setValue(ruleKey(id, "repeatSeconds"), double(r.repeatMs) / 1000);
        settings.setValue(ruleKey(id, "voice"), r.voiceText);
    }
    settings.setValue(QLatin1String(CapacityKey), capacityMah);
    settings.setValue(QStringLiteral("alarms/muted"), muted);
    settings.setValue(QStringLiteral("alarms/callout/enabled"), calloutEnabled);
    settings.setValue(QStringLiteral("alarms/callout/seconds"), calloutSeconds);
    settings.setValue(QStringLiteral("alarms/callout/value"), int(calloutValue));
    settings.setValue(QStringLiteral("alarms/timeLeftCallout/minutes"), minutesText(timeLeftMinutes));
}

std::optional<double> AlarmSettings::loadCapacity(QSettings &settings, QStringList *problems)
{
    const QString key = QLatin1String(CapacityKey);
    const std::optional<double> v = readNumber(settings, key, 0, MaxCapacityMah, problems);
    // An absent or unreadable value returns here, already reported by readNumber() if need be.
    // What goes on is a number above 0 but below MinCapacityMah, so no key is listed twice.
    if (!v || isCapacity(*v))
        return v;
    if (problems)
        *problems << key;
    return std::nullopt;
}

bool AlarmSettings::isCapacity(double mah)
{
    // Zero is allowed apart from the range, so the valid values have a gap between 0 and
    // MinCapacityMah that a plain minimum and maximum cannot express.
    return mah == 0 || (mah >= MinCapacityMah && mah <= MaxCapacityMah);
}

std::optional<int> AlarmSettings::parseCapacity(const QString &text, QString *error)
{
    const std::optional<int> value = parseWhole(text, 0, int(MaxCapacityMah), nullptr);
    if (value && isCapacity(*value))
        return value;
    // Refused with the reason it always had; the field's tooltip tells of 0.
    parseWhole(text, int(MinCapacityMah), int(MaxCapacityMah), error);
    return std::nullopt;
}

// Takes whole minutes parted by any mix of spaces, commas and semicolons, drops duplicates and
// sorts the largest first: "1, 5;10 5" gives 10, 5, 1. One bad word refuses the whole text, and a
// text with no words gives an empty list, not a failure.
std::optional<QList<int>> AlarmSettings::parseMinutes(const QString &text, QString *error)
{
    QList<int> minutes;
    static const QRegularExpression Gap(QStringLiteral("[\\s,;]+"));
    for (const QString &word : text.split(Gap, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = word.toInt(&ok);
        if (!ok || n < 1 || n > 60) {
            if (error)
                *error = QStringLiteral("«%1»: нужны целые минуты от 1 до 60 через пробел").arg(text);
            return std::nullopt;
        }
        if (!minutes.contains(n))
            minutes << n;
    }
    std::sort(minutes.begin(), minutes.end(), std::greater<int>());
    return minutes;
}

QString AlarmSettings::minutesText(const QList<int> &minutes)
{
    QStringList words;
    for (int n : minutes)
        words << QString::number(n);
    return words.join(u' ');
}

std::optional<double> AlarmSettings::parseThreshold(AlarmId id, const QString &text, QString *error)
{
    // A decimal comma is accepted as well as a point: "3,4" reads as 3.4. Thousands separators are
    // not, since "1,234.5" turns into "1.234.5" and fails to parse.
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    const double lo = AlarmCatalog::minimum(id);
    const double hi = AlarmCatalog::maximum(id);
    if (ok && std::isfinite(value) && value >= lo && value <= hi)
        return value;
    if (error) {
        // The trim removes the space left at the end when the alarm's unit is empty. The message
        // then depends on ok: a number outside the limits is told apart from text that is no
        // number.
        const QString range =
            QStringLiteral("от %1 до %2 %3")
                .arg(QLocale::c().toString(lo), QLocale::c().toString(hi), AlarmCatalog::unitText(id))
                .trimmed();
        *error = ok ? QStringLiteral("«%1»: порог вне допустимых пределов, нужно %2").arg(text, range)
                    : QStringLiteral("«%1»: это не число, нужно число %2").arg(text, range);
    }
    return std::nullopt;
}

std::optional<int> AlarmSettings::parseWhole(const QString &text, int minimum, int maximum, QString *error)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= minimum && value <= maximum)
        return value;
    if (error)
        *error = QStringLiteral("«%1»: нужно целое число от %2 до %3").arg(text).arg(minimum).arg(maximum);
    return std::nullopt;
}

QString AlarmSettings::calloutCaption(CalloutValue value)
{
    switch (value) {
    case CalloutValue::BatteryVoltage:
        return QStringLiteral("напряжение батареи");
    case CalloutValue::LowestCell:
        return QStringLiteral("низшая банка");
    case CalloutValue::Altitude:
        return QStringLiteral("высота");
    case CalloutValue::Distance:
        return QStringLiteral("удаление");
    // Count is a bound, not a choice, and falls through to the empty caption; naming it instead of
    // using a default lets the compiler warn when a new value has no caption.
    case CalloutValue::Count:
        break;
    }
    return QString();
}
