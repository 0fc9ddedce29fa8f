/*
 * Pairs the two signal strengths of a link frame with the distance the callback gives for the
 * frame's time. The findings are updated as frames come, so text() only formats them. A frame
 * without a distance changes neither the points nor the findings.
 */
#include "RangeCheckReport.h"

#include <algorithm>

namespace {

quint8 byte(int value)
{
    // Without the clamp the cast would wrap: 260 would become 4.
    return quint8(std::clamp(value, 0, 255));
}

QString metres(const std::optional<double> &m, const QString &none)
{
    return m ? QStringLiteral("%1 м").arg(qRound(*m)) : none;
}

} // namespace

RangeCheckReport::RangeCheckReport(DistanceSource distance, int threshold)
    : m_distance(std::move(distance)), m_threshold(threshold)
{
}

void RangeCheckReport::Strength::take(int rssi, int threshold, double distanceM)
{
    // With a threshold of 45, the strengths 40, 50, 44, 30 record the distance of the 44: the 40
    // came before anything usable, and at the 30 the distance is already set.
    if (rssi >= threshold)
        wasUsable = true;
    else if (wasUsable && !firstBelowM)
        firstBelowM = distanceM;
}

void RangeCheckReport::linkFrame(const LinkFrameSample &sample)
{
    const std::optional<double> distance = m_distance ? m_distance(sample.timeMs) : std::nullopt;
    if (!distance)
        return;
    m_points.push_back({float(*distance), byte(sample.uplinkRssi), byte(sample.downlinkRssi)});
    m_uplink.take(sample.uplinkRssi, m_threshold, *distance);
    m_downlink.take(sample.downlinkRssi, m_threshold, *distance);
    if (sample.uplinkRssi >= m_threshold && sample.downlinkRssi >= m_threshold)
        m_farthestUsableM = std::max(m_farthestUsableM.value_or(*distance), *distance);
}

void RangeCheckReport::clear()
{
    m_points.clear();
    m_uplink = {};
    m_downlink = {};
    m_farthestUsableM.reset();
}

QString RangeCheckReport::text() const
{
    const QString never = QStringLiteral("не падал");
    // The first arg() fills both places of %1, the second fills %2 to %4 in one pass.
    return QStringLiteral("RSSI модели ниже %1: %2; RSSI телеметрии ниже %1: %3; связь была до %4")
        .arg(m_threshold)
        .arg(metres(m_uplink.firstBelowM, never), metres(m_downlink.firstBelowM, never),
             metres(m_farthestUsableM, QStringLiteral("—")));
}
