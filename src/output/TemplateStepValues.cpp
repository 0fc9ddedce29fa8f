/*
 * Maps a template's tag steps to record slots through a table whose size is checked at compile
 * time. One path builds a string for a single step, the other fills `text` with views. A joined
 * value lives in `m_joined`, so its view is valid until the next gather() and follows this object,
 * not a copy.
 */
#include "TemplateStepValues.h"

#include "records/RecordSlots.h"

#include <cstring>

namespace {

constexpr auto StepSources = RecordSlots::templateSteps();
static_assert(StepSources.size() == TemplateOutputWriter::TagCount);

} // namespace

QString TemplateStepValues::stepValue(int step, const TTelemetryRecord &r)
{
    const RecordSlots::Value &source = StepSources[step];
    return source.isTwoPart() ? r.joined(source.slot, source.fraction) : r.slot(source.slot);
}

bool TemplateStepValues::gather(const TTelemetryRecord &r)
{
    if (!r.isAscii())
        return false;
    for (int step = 0; step < TemplateOutputWriter::TagCount; ++step) {
        const RecordSlots::Value &source = StepSources[step];
        const QLatin1StringView whole = r.inlineText(source.slot);
        if (source.fraction < 0 || r.isEmpty(source.fraction)) {
            text[step] = whole;
        } else {
            // Fixed-size copies of the whole inline capacity, which `m_joined` has room for.
            const QLatin1StringView fraction = r.inlineText(source.fraction);
            char *out = m_joined[step];
            std::memcpy(out, whole.data(), TTelemetryRecord::InlineCapacity);
            // Must come second, as it overwrites the unused tail of the first copy: lengths 3 and
            // 2 give a view of 5.
            std::memcpy(out + whole.size(), fraction.data(), TTelemetryRecord::InlineCapacity);
            text[step] = QLatin1StringView(out, whole.size() + fraction.size());
        }
    }
    return true;
}
