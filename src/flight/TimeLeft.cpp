/*
 * Turns the remaining seconds into whole minutes and the short text the pilot reads.
 */
#include "TimeLeft.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int MostMinutesShown = 99;
} // namespace

int TimeLeft::wholeMinutes() const
{
    // Negative seconds count as 0, and 119 s gives 1.
    return int(std::floor(std::max(0.0, seconds) / 60));
}

QString TimeLeft::text() const
{
    const int minutes = wholeMinutes();
    if (minutes > MostMinutesShown)
        return QStringLiteral("> %1 мин").arg(MostMinutesShown);
    if (minutes == 0)
        return QStringLiteral("0 мин");
    // 20 s rounds to 0, so 1 is shown.
    const int spread = std::max(1, int(std::lround(spreadSeconds / 60)));
    return QStringLiteral("%1 ± %2 мин").arg(minutes).arg(spread);
}
