#pragma once

#include <QByteArray>

// NMEA sentences as a GPS sends them, for the tests of the pilot's position.
namespace NmeaSentence {

// `body` between '$' and its checksum, ended by CR LF.
QByteArray of(const QByteArray &body);

} // namespace NmeaSentence
