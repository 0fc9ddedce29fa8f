#pragma once

// The flight's quantities, in pilot units. The first ones up to DownlinkRssi
// are FlightState's own; the rest live beside them (position, cells, what
// only a flight controller sends) but are asked for alike.
enum class QuantityId {
    BatteryVoltage,    // V: FAS whole and part, or VFAS
    Current,           // A
    BaroAltitude,      // m, as the sensor reports it
    RelativeAltitude,  // m, above the connection's first barometric altitude
    VerticalSpeed,     // m/s
    GpsAltitude,       // m
    AltitudeAboveHome, // m, GPS altitude above the one at home
    GroundSpeed,       // km/h
    Course,            // degrees
    DistanceToHome,    // m
    BearingFromHome,   // degrees, of the model as seen from home
    Temperature1,      // °C
    Temperature2,      // °C
    Rpm,               // rpm
    Fuel,              // %
    AccelX,            // g
    AccelY,            // g
    AccelZ,            // g
    A1,                // raw 0-255
    A2,                // raw 0-255
    UplinkRssi,        // the model's receiver hearing the transmitter
    DownlinkRssi,      // the transmitter module hearing the telemetry
    Latitude,          // degrees, north positive
    Longitude,         // degrees, east positive
    LowestCell,        // V
    CellSum,           // V
    FlightMode,        // the controller's own number or digits
    Armed,             // 1 armed, 0 not
    Satellites,        // count
    GpsFixType,        // 0 no GPS, 1 no fix, 2 2D, 3 3D, 4 DGPS, 5 RTK float, 6 RTK fixed
    Dop,               // HDOP (iNav, its grade's upper bound) or PDOP (Betaflight)
    HomeSet,           // 1 the controller has its home, 0 not
    Uptime,            // s since the controller started
    Throttle,          // %, the throttle command some controllers send instead of rpm
    FuelDrawn,         // mAh drawn, a controller's fuel when no capacity is set
    ControllerHomeDistance, // m, the controller's own distance to its home
    Count
};
