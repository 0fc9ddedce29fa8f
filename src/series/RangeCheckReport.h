#pragma once

#include "decode/TelemetrySubscriber.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A range check from the link frames: each signal strength against the
// model's distance from home, one point per link frame while the GPS fix is
// fresh; where each strength first fell below the threshold, and the farthest
// distance at which both were still at or above it.
//
// Given a twin of the same frames (the check read ahead of a replay), the
// points it shares with the twin's from the first on are the twin's, not a copy.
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

    // The twin must not change while set; points shared stay valid after. None ends sharing new ones.
    void setTwin(const RangeCheckReport *twin);

    int threshold() const { return m_threshold; }
    std::span<const Point> points() const;
    // The points are the twin's, for checks of the sharing.
    bool sharesPoints() const { return m_borrowed != nullptr; }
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

    using Points = std::vector<Point>;

    void append(const Point &point);

    DistanceSource m_distance;
    int m_threshold;
    std::shared_ptr<Points> m_own = std::make_shared<Points>();
    std::shared_ptr<const Points> m_twinPoints;
    std::shared_ptr<const Points> m_borrowed; // while set, the points are its first m_borrowedCount
    std::size_t m_borrowedCount = 0;
    Strength m_uplink;
    Strength m_downlink;
    std::optional<double> m_farthestUsableM;
};
