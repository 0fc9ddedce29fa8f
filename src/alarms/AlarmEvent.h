#pragma once

#include "AlarmRule.h"

#include <QString>

// An alarm fired, said again, or cleared, at a moment of the core's clock.
struct AlarmEvent
{
    enum class Kind { Raised, Repeated, Cleared };

    AlarmId id = AlarmId::Count;
    Kind kind = Kind::Raised;
    qint64 timeMs = 0;
    // The value that decided it, in digits and unit ("3.4 В"); empty when the
    // alarm is about time alone.
    QString valueText;
    // What the pilot hears; empty when nothing is said (a clear, or a lesser
    // alarm while a worse one of its kind is on).
    QString spoken;
};
