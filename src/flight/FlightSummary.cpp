/*
 * Turns the summary's figures into Russian text, a labelled line each, with the two signal
 * strengths sharing one. An optional figure without a value reads "нет данных", so a missing
 * measurement is not taken for a zero.
 */
#include "FlightSummary.h"

#include "base/Duration.h"

namespace {

QString orNoData(const std::optional<double> &v, int decimals, const QString &unit)
{
    return v ? QString::number(*v, 'f', decimals) + u' ' + unit : QStringLiteral("нет данных");
}

QString rssi(const std::optional<int> &v)
{
    return v ? QString::number(*v) : QStringLiteral("нет данных");
}

} // namespace

QString FlightSummary::text() const
{
    QString t;
    t += QStringLiteral("Время полёта: ") +
         (flightTimeMs ? Duration::text(*flightTimeMs) : QStringLiteral("нет данных")) + u'\n';
    t += QStringLiteral("Наибольшая высота: ") + orNoData(maxAltitudeM, 1, QStringLiteral("м")) + u'\n';
    t += QStringLiteral("Наибольшее удаление: ") + orNoData(maxDistanceM, 0, QStringLiteral("м")) + u'\n';
    t += QStringLiteral("Наибольшая скорость: ") + orNoData(maxSpeedKmh, 1, QStringLiteral("км/ч")) + u'\n';
    t += QStringLiteral("Наименьший сигнал: на модели ") + rssi(lowestUplinkRssi) +
         QStringLiteral(", на пульте ") + rssi(lowestDownlinkRssi) + u'\n';
    t += QStringLiteral("Наименьшее напряжение банки: ") + orNoData(lowestCellV, 2, QStringLiteral("В")) +
         u'\n';
    // The charge is a plain number, not an optional, so this line has no "нет данных" form: with
    // nothing counted it shows 0.
    t += QStringLiteral("Израсходовано: ") + QString::number(chargeMah, 'f', 0) + QStringLiteral(" мА·ч\n");
    return t;
}
