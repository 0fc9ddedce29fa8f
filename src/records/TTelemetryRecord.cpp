#include "TTelemetryRecord.h"

void TTelemetryRecord::setSlot(int n, const QString &text)
{
    m_slots.at(n) = text.size() > MaxSlotLength ? text.left(MaxSlotLength) : text;
}
