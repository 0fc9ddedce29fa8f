#pragma once

#include "TemplateOutputWriter.h"
#include "records/TTelemetryRecord.h"

#include <QLatin1StringView>
#include <QString>

#include <array>

// The value each tag step puts into the template, taken from a record.
class TemplateStepValues
{
public:
    // The value text of one step, for any record.
    static QString stepValue(int step, const TTelemetryRecord &record);

    // Gathers all steps' values as ASCII texts without allocating. False when a
    // value holds a wide slot text; such a record takes the general path.
    bool gather(const TTelemetryRecord &record);

    std::array<QLatin1StringView, TemplateOutputWriter::TagCount> text;

private:
    char m_joined[TemplateOutputWriter::TagCount][2 * TTelemetryRecord::InlineCapacity];
};
