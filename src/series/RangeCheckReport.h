#pragma once

#include "decode/TelemetrySubscriber.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A range check from the link frames: each signal strength against the
// model's distance from home, one point per link frame while the GPS fix is
// fresh; where each strength first fell below the threshold, and the farthest
// distance at which both were still at or above it.
class RangeCheckReport : public TelemetrySubscriber
{
public:
    // Metres from home at the frame's receive time while the fix is fresh, nothing otherwise.
    using DistanceSource = std::function<std::optional<double>(qint64 timeMs)>;
    static constexpr int DefaultThreshold = 45;

    struct Point
    {
        float distanceM;
        quint8 uplinkRssi;
        quint8 downlinkRssi;
    };

    explicit RangeCheckReport(DistanceSource distance, int threshold = DefaultThreshold);

    void linkFrame(const LinkFrameSample &sample) override;
    // A new check: the points and findings go, the threshold stays.
    void clear();

    int threshold() const { return m_threshold; }
    const std::vector<Point> &points() const { return m_points; }
    // Only a fall counts: the strength must have been at or above the threshold first.
    std::optional<double> uplinkFirstBelowM() const { return m_uplink.firstBelowM; }
    std::optional<double> downlinkFirstBelowM() const { return m_downlink.firstBelowM; }
    std::optional<double> farthestUsableM() const { return m_farthestUsableM; }
    // The findings in a few Russian words, for a label or the log.
    QString text() const;

private:
    struct Strength
    {
        bool wasUsable = false;
        std::optional<double> firstBelowM;

        void take(int rssi, int threshold, double distanceM);
    };

    DistanceSource m_distance;
    int m_threshold;
    std::vector<Point> m_points;
    Strength m_uplink;
    Strength m_downlink;
    std::optional<double> m_farthestUsableM;
};
