/*
 * Converts between a Sender and its name; the lookup compares with senderName's own strings, so a
 * new sender must be added to both the loop's list and the switch.
 */
#include "Sender.h"

namespace dtsim {

std::optional<Sender> senderNamed(const std::string &name)
{
    for (const Sender s : {Sender::Frsky, Sender::Betaflight, Sender::Inav, Sender::ArduPilot}) {
        if (name == senderName(s))
            return s;
    }
    return std::nullopt;
}

const char *senderName(Sender sender)
{
    switch (sender) {
    case Sender::Frsky:
        return "frsky";
    case Sender::Betaflight:
        return "betaflight";
    case Sender::Inav:
        return "inav";
    case Sender::ArduPilot:
        return "ardupilot";
    }
    return "frsky";
}

} // namespace dtsim
