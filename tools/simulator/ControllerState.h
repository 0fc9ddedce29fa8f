#pragma once

#include <array>

namespace dtsim {

// The flight modes the simulated pilot uses; each sender numbers them its own way.
enum class FlightMode { Angle, AltHold, ReturnHome };

inline const char *flightModeName(FlightMode mode)
{
    switch (mode) {
    case FlightMode::Angle:
        return "angle";
    case FlightMode::AltHold:
        return "althold";
    case FlightMode::ReturnHome:
        return "rth";
    }
    return "angle";
}

// What a flight controller knows at one moment, before any encoding.
struct ControllerState
{
    double t = 0;      // seconds since the simulator started
    double uptime = 0; // seconds since the controller booted
    bool armed = false;
    bool armingBlocked = false;
    bool failsafe = false;
    bool homeSet = false;
    FlightMode mode = FlightMode::Angle;
    double throttle = 0; // 0 to 1

    int satellites = 0;
    int fixType = 0; // 0 no GPS, 1 no fix, 2 2D, 3 3D
    double hdop = 0;
    double pdop = 0;
    bool gpsFix() const { return fixType >= 3; }

    double altitude = 0;           // m above the launch point (barometer)
    double vario = 0;              // m/s
    double speed = 0;              // m/s over the ground
    double course = 0;             // degrees
    double gpsAltitude = 0;        // m above sea level
    double latitude = 0;           // degrees
    double longitude = 0;          // degrees
    double homeDistance = 0;       // m
    std::array<double, 3> accel{}; // g

    int cells = 0;
    double packVolts = 0;
    double current = 0;  // A
    double drawnMah = 0; // from the pack in use
    double capacityMah = 0;
    double fuelPercent() const { return 100 * (1 - drawnMah / capacityMah); }
    double cellVolts() const { return packVolts / cells; }
};

} // namespace dtsim
