/*
 * Translates senders to keys and display texts, and keys back to senders, through one table.
 */
#include "Sender.h"

#include <array>

namespace {

struct Name
{
    Sender sender;
    const char *key;
    const char *text;
};

// Rows must keep the enum's order, because key() and text() index by the sender's value.
constexpr std::array<Name, 5> Names{{
    {Sender::Auto, "auto", "авто"},
    {Sender::FrSkySensors, "frsky", "датчики FrSky"},
    {Sender::Betaflight, "betaflight", "Betaflight"},
    {Sender::INav, "inav", "iNav"},
    {Sender::ArduPilot, "ardupilot", "ArduPilot"},
}};

} // namespace

const char *SenderNames::key(Sender sender)
{
    return Names[std::size_t(sender)].key;
}

std::optional<Sender> SenderNames::fromKey(QStringView key)
{
    // The match is exact, case included; an unknown key gives nullopt, not Auto.
    for (const Name &n : Names) {
        if (key == QLatin1String(n.key))
            return n.sender;
    }
    return std::nullopt;
}

QString SenderNames::text(Sender sender)
{
    return QString::fromUtf8(Names[std::size_t(sender)].text);
}
