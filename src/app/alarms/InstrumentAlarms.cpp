#include "app/alarms/InstrumentAlarms.h"

#include "app/alarms/AlarmBar.h"
#include "app/instruments/InstrumentsPage.h"
#include "alarms/AlarmCatalog.h"
#include "alarms/AlarmEngine.h"

#include <array>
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

// Alarms come critical first, so a reading takes the worse colour.
void InstrumentAlarms::show(InstrumentsPage &page, const AlarmEngine &engine)
{
    std::array<QColor, std::size_t(Reading::Count)> colours{};
    for (AlarmId id : engine.shownAlarms()) {
        for (Reading r : readingsOf(id)) {
            if (!colours[std::size_t(r)].isValid())
                colours[std::size_t(r)] = AlarmBar::colour(AlarmCatalog::severity(id));
        }
    }
    for (std::size_t r = 0; r < colours.size(); ++r)
        page.setAlarmColour(Reading(r), colours[r]);
}
