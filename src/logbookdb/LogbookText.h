#pragma once

#include "LogbookEntry.h"

#include <QString>

#include <optional>

// A flight's figures as the pilot reads them, in Russian.
class LogbookText
{
public:
    // "135 м"; "—" without data.
    static QString value(const std::optional<double> &v, int decimals, const QString &unit);
    // Local time, "2024-06-14 11:59".
    static QString when(qint64 utcMs);
    // As the window writes a flight time.
    static QString duration(qint64 ms);
    // A line a value, for `logbook show` and the page's panel.
    static QString details(const LogbookEntry &entry);
};
