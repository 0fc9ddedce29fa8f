#pragma once

#include "FoundFlight.h"

#include <QByteArray>

#include <optional>

// A flight still under way when its capture ended, with the ground it took
// off from, for the next capture if that one comes soon enough (a reconnect).
struct FlightCarry
{
    // Two captures this close are one session with a dropout between them.
    static constexpr qint64 ReconnectMs = 120000;

    FoundFlight flight;
    // The last moment it was armed or moving.
    qint64 lastActiveUtcMs = 0;
    // mAh drawn in the earlier captures.
    double mAhBefore = 0;
    std::optional<double> baroOriginM;
    std::optional<double> homeLatitude;
    std::optional<double> homeLongitude;
    std::optional<double> homeGpsAltitudeM;

    // True when a capture starting at `startUtcMs` carries the flight on.
    bool continuesInto(qint64 startUtcMs) const
    {
        return startUtcMs >= lastActiveUtcMs && startUtcMs - lastActiveUtcMs <= ReconnectMs;
    }

    // Kept with the capture in the logbook until the next one is scanned.
    QByteArray toJson() const;
    static std::optional<FlightCarry> fromJson(const QByteArray &json);
};
