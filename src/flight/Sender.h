#pragma once

#include <QString>

#include <optional>

// Who encodes the hub frames. FrSky's own sensors follow the hub protocol;
// the flight controllers reuse its IDs with conventions of their own (see
// SenderConventions). Auto is a choice only: the sender is then recognised.
enum class Sender { Auto, FrSkySensors, Betaflight, INav, ArduPilot };

namespace SenderNames {

// "auto", "frsky", "betaflight", "inav", "ardupilot": settings and the command line.
const char *key(Sender sender);
std::optional<Sender> fromKey(QStringView key);
// "авто", "датчики FrSky", "Betaflight", …
QString text(Sender sender);

} // namespace SenderNames
