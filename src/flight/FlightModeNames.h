#pragma once

#include <QString>

// The flight controllers' modes in plain Russian, from the numbers they put
// in Temp1 (sources in README, "Senders").
class FlightModeNames
{
public:
    enum class Vehicle { Unknown, Copter, Plane };

    // iNav's digits: the modes, then the arming state when disarmed.
    static QString iNav(int digits);
    // The modes alone, as a callout says them: "возврат домой".
    static QString iNavModes(int digits);
    static bool iNavFailsafe(int digits);
    // ArduPilot's mode number means a different mode per vehicle; an unknown
    // vehicle gets the number only.
    static QString arduPilot(Vehicle vehicle, int number);
    // The vehicle only some numbers prove (ArduCopter/mode.h, ArduPlane/mode.h).
    static Vehicle vehicleProvedBy(int number);
};
