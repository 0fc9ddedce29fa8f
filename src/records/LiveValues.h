#pragma once

#include "TTelemetryRecord.h"

#include <QString>

#include <array>
#include <optional>

// The eleven live value edits of the telemetry page, in update order (the
// order of RecordSlots::liveEdits()). An edit
// whose test slot is empty keeps its text (nullopt).
class LiveValues
{
public:
    enum Edit {
        GpsAltitude,
        Temp1,
        Temp2,
        Rpm,
        Fuel,
        Altitude,
        Speed,
        Longitude,
        Latitude,
        Course,
        Ampere,
        EditCount
    };
    using Texts = std::array<std::optional<QString>, EditCount>;

    static Texts UpdateLiveValues(const TTelemetryRecord &record);
    // The same texts, kept here: a text equal to the last one of its edit is
    // left as it is rather than built anew.
    const Texts &update(const TTelemetryRecord &record);
    // The objectName of each edit.
    static const char *editName(Edit edit);

private:
    Texts m_texts;
    // The record of the last update: an edit whose slots still hold what they
    // held then keeps its text without a look at it.
    TTelemetryRecord m_last;
    bool m_hasLast = false;
};
