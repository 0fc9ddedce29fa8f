#pragma once

#include <QString>
#include <QtGlobal>

// The flight time left until the pack reaches the pilot's reserve, with the
// likely error either way.
struct TimeLeft
{
    enum class Basis {
        Charge,  // the charge used, the capacity and the recent current
        Voltage, // the lowest cell under load on a discharge curve
    };

    Basis basis = Basis::Charge;
    double seconds = 0;
    double spreadSeconds = 0;
    // Of the pack's whole charge, 0–100.
    double percentLeft = 0;
    // Its input is stale or doubtful: shown as such, never alarmed on.
    bool stale = false;
    bool doubtful = false;

    bool trusted() const { return !stale && !doubtful; }
    // Whole minutes, rounded down so that the pilot never reads more than is left.
    int wholeMinutes() const;
    // "7 ± 1 мин", "0 мин", "> 99 мин"; the spread at least a minute.
    QString text() const;
};
