/*
 * Stores a flight still under way as compact JSON and restores it, so that a later capture can go
 * on with it. Measurements that may be unknown are left out when absent and come back as absent,
 * while the other fields fall back to defaults. Both directions spell the keys separately, so a
 * key must be changed in both.
 */
#include "FlightCarry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty optional writes no key, which keeps an unknown value apart from a measured 0.
template <typename T>
void put(QJsonObject &o, const char *key, const std::optional<T> &v)
{
    if (v)
        o.insert(QLatin1String(key), double(*v));
}

// A missing key, a null or a string gives nullopt, not 0.
std::optional<double> number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<int> integer(const QJsonObject &o, const char *key)
{
    // The cast drops a fraction: 57.9 becomes 57.
    const std::optional<double> v = number(o, key);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

QByteArray FlightCarry::toJson() const
{
    const FoundFlight &f = flight;
    // JSON numbers are doubles, exact for whole numbers up to 2^53, so millisecond times since
    // 1970 survive the round trip.
    QJsonObject o{{"startMs", double(f.startMs)},     {"startUtcMs", double(f.startUtcMs)},
                  {"endUtcMs", double(f.endUtcMs)},   {"byArming", f.byArming},
                  {"pieces", f.pieces},               {"sender", f.sender},
                  {"cellCount", f.cellCount},         {"mAh", f.mAh},
                  {"alarms", QJsonArray::fromStringList(f.alarms)},
                  {"lastActiveUtcMs", double(lastActiveUtcMs)},
                  {"mAhBefore", mAhBefore}};
    put(o, "maxHeightM", f.maxHeightM);
    put(o, "maxDistanceM", f.maxDistanceM);
    put(o, "topSpeedKmh", f.topSpeedKmh);
    put(o, "minRssi", f.minRssi);
    put(o, "minTxRssi", f.minTxRssi);
    put(o, "minCellV", f.minCellV);
    put(o, "baroOriginM", baroOriginM);
    put(o, "homeLatitude", homeLatitude);
    put(o, "homeLongitude", homeLongitude);
    put(o, "homeGpsAltitudeM", homeGpsAltitudeM);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<FlightCarry> FlightCarry::fromJson(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that fails to parse gives a null document and ends here too, as does a top-level array.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    FlightCarry c;
    FoundFlight &f = c.flight;
    f.startMs = qint64(o.value("startMs").toDouble());
    f.startUtcMs = qint64(o.value("startUtcMs").toDouble());
    f.endUtcMs = qint64(o.value("endUtcMs").toDouble());
    f.byArming = o.value("byArming").toBool();
    // Without a usable count the flight is one piece; the plain numbers around it fall back to 0.
    f.pieces = o.value("pieces").toInt(1);
    f.sender = o.value("sender").toString();
    f.cellCount = o.value("cellCount").toInt();
    f.mAh = o.value("mAh").toDouble();
    // A missing list reads as an empty array and leaves no alarms.
    for (const QJsonValue &a : o.value("alarms").toArray())
        f.alarms.append(a.toString());
    f.maxHeightM = number(o, "maxHeightM");
    f.maxDistanceM = number(o, "maxDistanceM");
    f.topSpeedKmh = number(o, "topSpeedKmh");
    f.minRssi = integer(o, "minRssi");
    f.minTxRssi = integer(o, "minTxRssi");
    f.minCellV = number(o, "minCellV");
    c.lastActiveUtcMs = qint64(o.value("lastActiveUtcMs").toDouble());
    c.mAhBefore = o.value("mAhBefore").toDouble();
    c.baroOriginM = number(o, "baroOriginM");
    c.homeLatitude = number(o, "homeLatitude");
    c.homeLongitude = number(o, "homeLongitude");
    c.homeGpsAltitudeM = number(o, "homeGpsAltitudeM");
    return c;
}
