#pragma once

// The FrSky sensor hub's data IDs this program reads. A value sent in two
// frames has its whole part ("before the point") and the frame completing it
// ("after the point", or the second half of a date or time). Names and
// numbers as ArduPilot's D-protocol encoder lists them
// (libraries/AP_Frsky_Telem/AP_Frsky.h, commit a95794641204d44dd6a5229364e84327fb1b8f0a).
namespace HubDataId {

constexpr int GpsAltitudeWhole = 0x01;
constexpr int Temperature1 = 0x02;
constexpr int Rpm = 0x03;
constexpr int Fuel = 0x04;
constexpr int Temperature2 = 0x05;
constexpr int CellVolts = 0x06;
constexpr int GpsAltitudePart = 0x09;
constexpr int BaroAltitudeWhole = 0x10;
constexpr int GpsSpeedWhole = 0x11;
constexpr int LongitudeWhole = 0x12;
constexpr int LatitudeWhole = 0x13;
constexpr int CourseWhole = 0x14;
constexpr int DayMonth = 0x15;
constexpr int Year = 0x16;
constexpr int HourMinute = 0x17;
constexpr int Second = 0x18;
constexpr int GpsSpeedPart = 0x19;
constexpr int LongitudePart = 0x1A;
constexpr int LatitudePart = 0x1B;
constexpr int CoursePart = 0x1C;
constexpr int BaroAltitudePart = 0x21;
constexpr int EastWest = 0x22;
constexpr int NorthSouth = 0x23;
constexpr int AccelX = 0x24;
constexpr int AccelY = 0x25;
constexpr int AccelZ = 0x26;
constexpr int Current = 0x28;
constexpr int VerticalSpeed = 0x30;
// The record path keeps the IDs below this one; from it on, frames reach
// the subscribers only.
constexpr int FirstUnrecorded = 0x32;
constexpr int Vfas = 0x39;
constexpr int FasVoltageWhole = 0x3A;
constexpr int FasVoltagePart = 0x3B;

} // namespace HubDataId
