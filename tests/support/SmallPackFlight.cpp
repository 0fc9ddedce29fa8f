/*
 * Holds one flight in a function-local static, shared by reference.
 */
#include "SmallPackFlight.h"

namespace SmallPackFlight {

const SimulatedFlight &flight()
{
    static const SimulatedFlight f = SimulatedFlight::withPack(1, FlightMs, PackMah);
    return f;
}

} // namespace SmallPackFlight
