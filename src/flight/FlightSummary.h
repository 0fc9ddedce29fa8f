#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What one connection's flight came to; a missing value had no data.
struct FlightSummary
{
    std::optional<qint64> flightTimeMs;
    std::optional<double> maxAltitudeM; // above the start
    std::optional<double> maxDistanceM; // from home
    std::optional<double> maxSpeedKmh;
    std::optional<int> lowestUplinkRssi;
    std::optional<int> lowestDownlinkRssi;
    std::optional<double> lowestCellV;
    double chargeMah = 0;

    // Russian, one value a line, for the clipboard.
    QString text() const;
};
