#pragma once

#include <QtGlobal>

// Charge drawn, integrated from the current samples over their receive
// times: each sample holds until the next one (the sensor's own reading
// cadence). A gap longer than the caller's limit adds nothing, since the
// current across a lost link is unknown; a negative current adds nothing.
class ChargeIntegrator
{
public:
    void sample(double amps, qint64 timeMs, qint64 maxGapMs);
    void reset() { *this = ChargeIntegrator(); }

    double milliampHours() const { return m_mah; }

private:
    double m_mah = 0;
    double m_lastAmps = 0;
    qint64 m_lastMs = 0;
    bool m_seen = false;
};
