/*
 * Turns each link frame with a known distance into a stored point and updates the findings from
 * it. Points live in m_own until a twin's vector is borrowed; from then on they are a prefix of
 * that vector, m_borrowedCount long, which grows while each new point equals the twin's next one.
 * The first difference copies the prefix into m_own, and clear() goes back to borrowing if a twin
 * is set.
 */
#include "RangeCheckReport.h"

#include <algorithm>
#include <cstring>

namespace {

quint8 byte(int value)
{
    // A plain cast would wrap: 300 is stored as 255, not as 44.
    return quint8(std::clamp(value, 0, 255));
}

// Bit for bit, as a copy would be.
bool same(const RangeCheckReport::Point &a, const RangeCheckReport::Point &b)
{
    return std::memcmp(&a.distanceM, &b.distanceM, sizeof a.distanceM) == 0 && a.uplinkRssi == b.uplinkRssi &&
           a.downlinkRssi == b.downlinkRssi;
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

// With threshold 45, strengths 50, 44, 40 record the distance at 44 and keep it; a run that starts
// at 40 records nothing until 45 or more has been seen.
void RangeCheckReport::Strength::take(int rssi, int threshold, double distanceM)
{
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
    append({float(*distance), byte(sample.uplinkRssi), byte(sample.downlinkRssi)});
    m_uplink.take(sample.uplinkRssi, m_threshold, *distance);
    m_downlink.take(sample.downlinkRssi, m_threshold, *distance);
    if (sample.uplinkRssi >= m_threshold && sample.downlinkRssi >= m_threshold)
        m_farthestUsableM = std::max(m_farthestUsableM.value_or(*distance), *distance);
}

void RangeCheckReport::append(const Point &point)
{
    if (m_borrowed) {
        if (m_borrowedCount < m_borrowed->size() && same((*m_borrowed)[m_borrowedCount], point)) {
            ++m_borrowedCount;
            return;
        }
        const auto shared = m_borrowed->begin() + qsizetype(m_borrowedCount);
        // Copied before the reset, which may free the vector these iterators point into.
        m_own = std::make_shared<Points>(m_borrowed->begin(), shared);
        m_borrowed.reset();
    }
    m_own->push_back(point);
}

void RangeCheckReport::setTwin(const RangeCheckReport *twin)
{
    // A twin that shares in turn is left alone: its points are not all in its vector.
    m_twinPoints = twin && !twin->m_borrowed ? twin->m_own : nullptr;
    // Points already taken are given up only if the twin starts with the same ones: 3 own points
    // need its first 3 to be equal.
    if (!m_twinPoints || m_borrowed || m_own->size() > m_twinPoints->size() ||
        !std::equal(m_own->begin(), m_own->end(), m_twinPoints->begin(), same))
        return;
    m_borrowed = m_twinPoints;
    m_borrowedCount = m_own->size();
    m_own = std::make_shared<Points>();
}

std::span<const RangeCheckReport::Point> RangeCheckReport::points() const
{
    if (m_borrowed)
        return {m_borrowed->data(), m_borrowedCount};
    return *m_own;
}

void RangeCheckReport::clear()
{
    // A new vector, not an emptied one: another report may still be borrowing the old one.
    m_own = std::make_shared<Points>();
    m_borrowed = m_twinPoints;
    m_borrowedCount = 0;
    m_uplink = {};
    m_downlink = {};
    m_farthestUsableM.reset();
}

QString RangeCheckReport::text() const
{
    const QString never = QStringLiteral("не падал");
    return QStringLiteral("RSSI модели ниже %1: %2; RSSI телеметрии ниже %1: %3; связь была до %4")
        .arg(m_threshold)
        .arg(metres(m_uplink.firstBelowM, never), metres(m_downlink.firstBelowM, never),
             metres(m_farthestUsableM, QStringLiteral("—")));
}
