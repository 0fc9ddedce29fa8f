#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>

// The part of a recording a report is about, in ms from the recording's
// start; the whole recording by default. A flight found in a capture is its
// own range.
struct ReportRange
{
    qint64 fromMs = 0;
    qint64 toMs = std::numeric_limits<qint64>::max();

    bool contains(qint64 ms) const { return ms >= fromMs && ms <= toMs; }
    // "90", "90.5", "1:30", "0:01:30.5": a moment from the recording's start.
    static std::optional<qint64> parseMoment(const QString &text);
};
