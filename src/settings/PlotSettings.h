#pragma once

#include "SettingsKeys.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace PlotWindows {

// The spans follow-live offers; 0 is the whole session.
inline constexpr std::array<qint64, 4> Offered{60 * 1000, 5 * 60 * 1000, 15 * 60 * 1000, 0};

constexpr bool isOffered(qint64 ms)
{
    return std::find(Offered.begin(), Offered.end(), ms) != Offered.end();
}

} // namespace PlotWindows

// The plots page's choices: the span follow-live shows and, once the user
// has chosen them, the plots and their series.
struct PlotSettings
{
    static constexpr int MaxPlots = 4;
    static constexpr WholeKey LiveWindowMs{"plots/liveWindowMs", 5 * 60 * 1000, 0, 15 * 60 * 1000,
                                           &PlotWindows::isOffered};
    static constexpr WholeKey Count{"plots/count", 1, 1, MaxPlots};

    struct Layout
    {
        int count = 1;
        // Series ids per plot, those not seen yet included.
        std::array<QStringList, MaxPlots> series;
    };

    qint64 liveWindowMs = LiveWindowMs.fallback;
    // Empty until the user chooses: the page then picks its plots by itself.
    std::optional<Layout> layout;
};
