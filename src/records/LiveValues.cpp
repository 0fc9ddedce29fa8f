#include "LiveValues.h"

#include "TTelemetryRecord.h"

namespace {

struct Source
{
    const char *editName;
    int testSlot;
    QString (*text)(const TTelemetryRecord &);
};

template <int Slot> QString slotText(const TTelemetryRecord &r)
{
    return r.slot(Slot);
}

const std::array<Source, LiveValues::EditCount> &sources()
{
    static const std::array<Source, LiveValues::EditCount> table{{
        {"eGpsAltitude", 1, [](const TTelemetryRecord &r) { return r.GpsAltitudeText(); }},
        {"eTemp1", 2, slotText<2>},
        {"eTemp2", 5, slotText<5>},
        {"eRPM", 3, slotText<3>},
        {"eFuel", 4, slotText<4>},
        {"eAltitude", 16, slotText<16>},
        {"eSpeed", 17, [](const TTelemetryRecord &r) { return r.GpsSpeedText(); }},
        {"eLongtitude", 18, [](const TTelemetryRecord &r) { return r.LongitudeText(); }},
        {"eLatitude", 19, [](const TTelemetryRecord &r) { return r.LatitudeText(); }},
        {"eCourse", 20, [](const TTelemetryRecord &r) { return r.CourseText(); }},
        {"eAmpere", 40, slotText<40>},
    }};
    return table;
}

} // namespace

LiveValues::Texts LiveValues::UpdateLiveValues(const TTelemetryRecord &record)
{
    Texts texts;
    for (int i = 0; i < EditCount; ++i) {
        const Source &source = sources()[i];
        if (!record.isEmpty(source.testSlot))
            texts[i] = source.text(record);
    }
    return texts;
}

const char *LiveValues::editName(Edit edit)
{
    return sources().at(edit).editName;
}
