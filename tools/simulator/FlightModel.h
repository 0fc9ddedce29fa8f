#pragma once

#include "ControllerState.h"
#include "Random.h"
#include "SensorValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dtsim {

// A model aircraft flying circuits from its launch point, again and again:
// on the ground, climb, five laps with gentle height changes, descent,
// landing, a fresh 4S pack before the next take-off. Sampled at a time in
// seconds since the simulator started. The GPS has no fix for its first
// seconds and loses it for a while in every cruise.
//
// Several values sit on purpose where their bytes equal the link and hub
// markers 0x5E, 0x5D, 0x7E and 0x7D: current around 9.3-9.4 A (0x5D, 0x5E)
// in cruise and 12.5-12.6 A (0x7D, 0x7E) in the climb, A1/A2 passing
// 0x5D/0x3E together as the battery sags. With edge values, RPM words sit
// around 0x5D00-0x5EFF too (a million and a half rev/min at the usual
// multiplier) and the temperatures below zero; otherwise the motor turns
// 6000-12000 rev/min and the temperatures are a June day's.
//
// A flight controller on board sees the same flight with a pilot's plan on
// top: armed from a few seconds before take-off to a few after landing, angle
// mode for the climb, altitude hold in cruise, a radio failsafe that turns the
// model home for a while, and return home for the descent. Its GPS loses
// satellites before the fix goes.
class FlightModel
{
public:
    static constexpr int Cells = 4;

    // When the n-th flight (from 0) happens, in seconds since the start: a
    // flight controller arms and disarms, every sender's model takes off and
    // lands.
    struct FlightPlan
    {
        double arm = 0;
        double takeOff = 0;
        double landing = 0;
        double disarm = 0;
    };
    static FlightPlan flightPlan(int n);
    static double cycleSeconds();
    static constexpr double DefaultPackMah = 2200;

    explicit FlightModel(std::uint64_t seed) : m_random(seed) {}
    // A pack of another capacity, with the same cells and the same draw: a
    // small one reaches its reserve within the flight.
    void setPackMah(double mah) { m_packMah = mah; }
    void setEdgeValues(bool on) { m_edgeValues = on; }

    // Accelerometer, altitude, vario, temperatures, one cell, RPM, current,
    // fuel (every 200 ms); call in time order.
    SensorGroup fastGroup(double t);
    // GPS altitude, speed, position and course (every second).
    SensorGroup gpsGroup(double t);
    // Battery voltage as the FAS current sensor sends it (every second).
    SensorGroup batteryGroup(double t);
    // GPS date and time (every 5 s).
    SensorGroup dateTimeGroup(double t);
    LinkValues link(double t);
    // The controller's view of the flight; call in time order (it draws the
    // pack down). Never called for FrSky's own sensors.
    ControllerState controllerState(double t);

private:
    struct Position
    {
        double east = 0;   // metres from the launch point
        double north = 0;  // metres from the launch point
        double course = 0; // degrees
        double speed = 0;  // metres per second
    };

    static double phase(double t);
    static bool airborne(double t);
    static double altitude(double t);
    static double climbRate(double t);
    static double throttle(double t);
    static double flightProgress(double t);
    static Position position(double t);
    static bool gpsFix(double t);
    static void planOf(double t, ControllerState &s);
    static void satellitesOf(double t, ControllerState &s);
    int drawCurrent(double t);
    void drawCharge(double t);
    double cellVolts(int cell) const;
    double noise(double amplitude) { return (m_random.unit() * 2 - 1) * amplitude; }

    Random m_random;
    double m_packMah = DefaultPackMah;
    double m_chargeMah = 0;     // since the simulator started
    double m_packChargeMah = 0; // since the pack was changed
    double m_currentA = 0;      // the last current sent
    double m_lastFastT = -1;
    std::int64_t m_packCycle = 0;
    int m_nextCell = 0;
    bool m_edgeValues = false;
};

} // namespace dtsim
