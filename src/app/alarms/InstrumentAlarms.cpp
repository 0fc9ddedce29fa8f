#include "app/alarms/InstrumentAlarms.h"

#include "app/alarms/AlarmBar.h"
#include "app/instruments/InstrumentsPage.h"
#include "alarms/AlarmCatalog.h"
#include "alarms/AlarmEngine.h"

#include <array>
#include <optional>
#include <vector>

namespace {

using Reading = InstrumentsPage::Reading;

std::vector<Reading> readingsOf(AlarmId id)
{
    switch (id) {
    case AlarmId::SignalLow:
    case AlarmId::SignalCritical:
        return {Reading::UplinkRssi, Reading::DownlinkRssi};
    case AlarmId::CellLow:
    case AlarmId::CellCritical:
        return {Reading::LowestCell};
    case AlarmId::BatteryLow:
        return {Reading::BatteryVoltage};
    case AlarmId::ChargeUsed:
        return {Reading::Charge};
    case AlarmId::Altitude:
        return {Reading::RelativeAltitude, Reading::AltitudeAboveHome};
    case AlarmId::Distance:
        return {Reading::DistanceToHome};
    case AlarmId::TelemetryLost:
        return {Reading::LinkRate};
    default:
        return {};
    }
}

} // namespace

// Alarms come critical first, so a reading takes the worse colour, and its
// value is written as the bar writes that alarm's (the page's rows of a
// quantity as it is; the charge in mA·h and the frame rate keep their own).
void InstrumentAlarms::show(InstrumentsPage &page, const AlarmEngine &engine)
{
    std::array<QColor, std::size_t(Reading::Count)> colours{};
    std::array<std::optional<AlarmId>, std::size_t(Reading::Count)> formats{};
    for (AlarmId id : engine.shownAlarms()) {
        for (Reading r : readingsOf(id)) {
            if (colours[std::size_t(r)].isValid())
                continue;
            colours[std::size_t(r)] = AlarmBar::colour(AlarmCatalog::severity(id));
            formats[std::size_t(r)] = id;
        }
    }
    for (std::size_t r = 0; r < colours.size(); ++r) {
        page.setAlarmColour(Reading(r), colours[r]);
        InstrumentsPage::ValueFormat format;
        if (const std::optional<AlarmId> id = formats[r])
            format = [id = *id](double value) { return AlarmCatalog::valueText(id, value); };
        page.setAlarmFormat(Reading(r), std::move(format));
    }
}
