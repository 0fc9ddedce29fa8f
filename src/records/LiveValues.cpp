#include "LiveValues.h"

#include "TTelemetryRecord.h"

namespace {

// Each edit's slot, which is also its test slot, and for a two-part value the
// fraction slot.
struct Source
{
    const char *editName;
    int slot;
    int fraction; // -1 for a single slot
};

constexpr std::array<Source, LiveValues::EditCount> Sources{{
    {"eGpsAltitude", 1, 9},
    {"eTemp1", 2, -1},
    {"eTemp2", 5, -1},
    {"eRPM", 3, -1},
    {"eFuel", 4, -1},
    {"eAltitude", 16, -1},
    {"eSpeed", 17, 25},
    {"eLongtitude", 18, 26},
    {"eLatitude", 19, 27},
    {"eCourse", 20, 28},
    {"eAmpere", 40, -1},
}};

QString text(const TTelemetryRecord &r, const Source &source)
{
    switch (source.slot) {
    case 1:
        return r.GpsAltitudeText();
    case 17:
        return r.GpsSpeedText();
    case 18:
        return r.LongitudeText();
    case 19:
        return r.LatitudeText();
    case 20:
        return r.CourseText();
    default:
        return r.slot(source.slot);
    }
}

// Inline slot texts are ASCII bytes: compared here code unit by code unit.
bool sameAscii(const QChar *shown, QAnyStringView text)
{
    const auto *bytes = static_cast<const char *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (shown[i].unicode() != uchar(bytes[i]))
            return false;
    }
    return true;
}

bool sameText(const QString &shown, const TTelemetryRecord &r, const Source &source)
{
    const bool twoPart = source.fraction >= 0;
    if (!r.isAscii(source.slot) || (twoPart && !r.isAscii(source.fraction)))
        return false;
    const QAnyStringView whole = r.slotView(source.slot);
    const QAnyStringView fraction = twoPart ? r.slotView(source.fraction) : QAnyStringView();
    return shown.size() == whole.size() + fraction.size() && sameAscii(shown.constData(), whole) &&
           sameAscii(shown.constData() + whole.size(), fraction);
}

} // namespace

LiveValues::Texts LiveValues::UpdateLiveValues(const TTelemetryRecord &record)
{
    Texts texts;
    for (int i = 0; i < EditCount; ++i) {
        if (!record.isEmpty(Sources[i].slot))
            texts[i] = text(record, Sources[i]);
    }
    return texts;
}

const LiveValues::Texts &LiveValues::update(const TTelemetryRecord &record)
{
    for (int i = 0; i < EditCount; ++i) {
        const Source &source = Sources[i];
        std::optional<QString> &shown = m_texts[i];
        if (record.isEmpty(source.slot))
            shown.reset();
        else if (!shown || !sameText(*shown, record, source))
            shown = text(record, source);
    }
    return m_texts;
}

const char *LiveValues::editName(Edit edit)
{
    return Sources.at(edit).editName;
}
