/*
 * Picks one quantity of the flight by the settings and words it in Russian at intervals. due()
 * checks the switch, then the value's freshness, then the time since m_lastMs, and text() builds
 * the phrase. m_lastMs moves only when a phrase is returned, so a stale or doubtful value uses up
 * no interval.
 */
#include "PeriodicCallout.h"

#include "RussianNumber.h"
#include "flight/FlightState.h"

namespace {

using Value = AlarmSettings::CalloutValue;
using Measure = FlightState::Measure;

const Quantity &quantityFor(Value value, const FlightState &flight)
{
    switch (value) {
    case Value::LowestCell:
        return flight.cells().lowest();
    case Value::Altitude:
        return flight.quantity(Measure::RelativeAltitude);
    case Value::Distance:
        return flight.quantity(Measure::DistanceToHome);
    default:
        return flight.quantity(Measure::BatteryVoltage);
    }
}

} // namespace

QString PeriodicCallout::due(const AlarmSettings &settings, const FlightState &flight, qint64 nowMs)
{
    if (!settings.calloutEnabled)
        return QString();
    const Quantity &q = quantityFor(settings.calloutValue, flight);
    if (q.isStale(nowMs) || q.isDoubtful())
        return QString();
    // Negative means nothing said since reset(), so the first good value goes out without waiting.
    // At 30 seconds, one said at 10000 ms is followed at 40000 at the earliest.
    if (m_lastMs >= 0 && nowMs - m_lastMs < qint64(settings.calloutSeconds) * 1000)
        return QString();
    m_lastMs = nowMs;
    return text(settings.calloutValue, q.value());
}

QString PeriodicCallout::text(AlarmSettings::CalloutValue value, double number)
{
    switch (value) {
    case Value::LowestCell:
        return QStringLiteral("Банка ") + RussianNumber::volts(number);
    case Value::Altitude:
        return QStringLiteral("Высота ") + RussianNumber::metres(number);
    case Value::Distance:
        return QStringLiteral("Удаление ") + RussianNumber::metres(number);
    default:
        return QStringLiteral("Батарея ") + RussianNumber::volts(number);
    }
}
