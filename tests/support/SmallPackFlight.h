#pragma once

#include "SimulatedFlight.h"

// The simulator's flight with a pack small enough to reach its reserve in the
// cruise, for the tests of the time left and its alarms.
namespace SmallPackFlight {

constexpr double PackMah = 1500;
constexpr double ReservePercent = 20;
constexpr qint64 FlightMs = 480'000;

// Simulated once, on first use.
const SimulatedFlight &flight();

} // namespace SmallPackFlight
