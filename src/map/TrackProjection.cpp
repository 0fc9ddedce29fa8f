/*
 * Keeps a copy of the track's fixes and their unit-square points, index for index. update() skips
 * a track whose revision it has already seen; otherwise updateFrom() keeps the unchanged front and
 * projects only the rest.
 */
#include "TrackProjection.h"

#include "WebMercator.h"

#include <algorithm>

void TrackProjection::update(const FlightTrack &track)
{
    if (track.revision() == m_revision)
        return;
    m_revision = track.revision();
    updateFrom(track.fixes());
}

void TrackProjection::updateFrom(const std::vector<FlightTrack::Fix> &fixes)
{
    // The last fix may be replaced (a replay seeking back); anything else is a new track.
    std::size_t same = m_fixes.empty() ? 0 : m_fixes.size() - 1;
    // With 5 fixes held and 6 given, the first 4 stay if the fourth's time matches, and the last
    // two are projected; a mismatch or a much shorter track starts over.
    if (same > fixes.size() || (same > 0 && fixes[same - 1].timeMs != m_fixes[same - 1].timeMs))
        same = 0;
    m_points.resize(same);
    m_fixes.resize(same);
    for (std::size_t i = same; i < fixes.size(); ++i)
        append(fixes[i]);
}

void TrackProjection::clear()
{
    m_points.clear();
    m_fixes.clear();
    m_revision = ~quint64(0);
}

void TrackProjection::append(const FlightTrack::Fix &fix)
{
    m_fixes.push_back(fix);
    m_points.push_back(WebMercator::unitPoint(fix.latitude, fix.longitude));
}

QRectF TrackProjection::bounds() const
{
    if (m_points.empty())
        return {};
    // Inverted limits, so the first point in the unit square sets all four.
    double left = 1, top = 1, right = 0, bottom = 0;
    for (const QPointF &p : m_points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
