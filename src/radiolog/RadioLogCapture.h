#pragma once

#include "RadioLog.h"

#include <QByteArray>
#include <QString>

// A radio log as the capture a D-series receiver would have given of the
// same flight: each line becomes one read, at its time, of the link frame
// and the sensor hub frames that carry its values in the FrSky sensors'
// scales. So the log goes the way of every capture: replay, plots, map,
// exports and alarms.
//
// What the log cannot say is filled in as follows. The radio logs one RSSI,
// the receiver's; it stands for the module's too. A line with RSSI 0 or
// none, where the radio had no telemetry (EdgeTX then logs zeros), sends
// nothing. "Cels" is the sum of the cells: every cell gets the mean, the
// count being the fewest cells the log's highest sum fits at 4.4 V each.
class RadioLogCapture
{
public:
    static constexpr double MaxCellVolts = 4.4;

    // The .dtlog bytes; `startUtcMs` is the start of a log without a clock.
    static QByteArray encode(const RadioLog &log, qint64 startUtcMs);
    // The port name the capture carries.
    static QString portName();
    // The cells the sum of `volts` is taken to be of, from the log's highest sum.
    static int cellCount(double highestSumVolts);
};
