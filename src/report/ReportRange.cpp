/*
 * Reads a moment typed as seconds, minutes:seconds or hours:minutes:seconds into milliseconds, and
 * gives nothing for malformed text.
 */
#include "ReportRange.h"

#include <QStringList>

#include <cmath>

std::optional<qint64> ReportRange::parseMoment(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 3)
        return std::nullopt;
    double seconds = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const bool last = i == parts.size() - 1;
        // Only the last part may carry a fraction.
        const double value = last ? parts[i].toDouble(&ok) : double(parts[i].toUInt(&ok));
        // Minutes and seconds after a colon stay below 60.
        if (!ok || value < 0 || !std::isfinite(value) || (i > 0 && value >= 60))
            return std::nullopt;
        // For "1:02:03.5" the sum goes 1, 62, 3723.5, which becomes 3723500 ms.
        seconds = seconds * 60 + value;
    }
    if (seconds > 1e9)
        return std::nullopt;
    return qint64(std::llround(seconds * 1000));
}
