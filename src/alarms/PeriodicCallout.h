#pragma once

#include "AlarmSettings.h"

#include <QString>

class FlightState;

// The value the pilot chose, said at the interval chosen, while it is fresh.
class PeriodicCallout
{
public:
    // The text to say now, or an empty one; off unless the settings turn it on.
    QString due(const AlarmSettings &settings, const FlightState &flight, qint64 nowMs);
    void reset() { m_lastMs = -1; }

    static QString text(AlarmSettings::CalloutValue value, double number);

private:
    qint64 m_lastMs = -1;
};
