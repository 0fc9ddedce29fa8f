#include "TemplateStepValues.h"

#include <cstring>

namespace {

// The record slots of each tag step, in step order; a two-part value as whole
// and fraction.
struct StepSource
{
    int whole;
    int fraction; // -1 for a single slot
};
constexpr std::array<StepSource, TemplateOutputWriter::TagCount> StepSources{{
    {2, -1},
    {5, -1},
    {16, -1},
    {40, -1},
    {17, 25},
    {19, 27},
    {18, 26},
    {20, 28},
    {3, -1},
    {4, -1},
    {43, -1},
    {44, -1},
    {1, 9},
    {41, -1},
    {42, -1},
}};

} // namespace

QString TemplateStepValues::stepValue(int step, const TTelemetryRecord &r)
{
    const StepSource source = StepSources[step];
    return source.fraction < 0 ? r.slot(source.whole) : r.slot(source.whole) + r.slot(source.fraction);
}

bool TemplateStepValues::gather(const TTelemetryRecord &r)
{
    if (!r.isAscii())
        return false;
    for (int step = 0; step < TemplateOutputWriter::TagCount; ++step) {
        const StepSource source = StepSources[step];
        const QAnyStringView whole = r.slotView(source.whole);
        const auto *wholeData = static_cast<const char *>(whole.data());
        if (source.fraction < 0 || r.isEmpty(source.fraction)) {
            text[step] = QLatin1StringView(wholeData, whole.size());
        } else {
            // Fixed-size copies of the whole inline capacity, which `m_joined` has room for.
            const QAnyStringView fraction = r.slotView(source.fraction);
            char *out = m_joined[step];
            std::memcpy(out, wholeData, TTelemetryRecord::InlineCapacity);
            std::memcpy(out + whole.size(), fraction.data(), TTelemetryRecord::InlineCapacity);
            text[step] = QLatin1StringView(out, whole.size() + fraction.size());
        }
    }
    return true;
}
