#include "TelemetryRecordStore.h"

#include "RecordSlots.h"
#include "decode/LinkStatus.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int WideFlag = 0x80;

// A record differs from the one before it in a few slots only (the rest is
// carried forward), so a frozen record holds just those, and every
// KeyframeInterval-th one holds all its slots to keep a thaw short.
constexpr qint64 KeyframeInterval = 32;

bool sameSlot(const TTelemetryRecord &a, const TTelemetryRecord &b, int n)
{
    return QAnyStringView::equal(a.slotView(n), b.slotView(n));
}

// Frozen record: for each slot kept, its number, its length and its text:
// ASCII bytes for an inline text, or (number | WideFlag) and UTF-16 code units.
// A kept slot of length 0 was emptied. A keyframe keeps every non-empty slot;
// any other record the slots that differ from the record before it.
void freeze(const TTelemetryRecord &record, const TTelemetryRecord *previous, TextArena &arena)
{
    // Room for every slot at its longest.
    char buffer[TTelemetryRecord::SlotCount * (2 + 2 * TTelemetryRecord::MaxSlotLength)];
    char *out = buffer;
    for (int n = 0; n < TTelemetryRecord::SlotCount; ++n) {
        if (previous ? sameSlot(record, *previous, n) : record.isEmpty(n))
            continue;
        const QAnyStringView text = record.slotView(n);
        if (record.isAscii(n)) {
            *out++ = char(n);
            *out++ = char(text.size());
            // The whole inline capacity: a fixed-size copy, inside the room of this slot.
            std::memcpy(out, text.data(), TTelemetryRecord::InlineCapacity);
            out += text.size();
        } else {
            *out++ = char(n | WideFlag);
            *out++ = char(text.size());
            std::memcpy(out, text.data(), size_t(text.size_bytes()));
            out += text.size_bytes();
        }
    }
    arena.append(QByteArrayView(buffer, out - buffer));
}

// Applies one frozen record onto `record` (empty for a keyframe).
void thawInto(TTelemetryRecord &record, QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p + 1 < end) {
        const int tag = quint8(p[0]);
        const int length = quint8(p[1]);
        p += 2;
        if (tag & WideFlag) {
            QString text(length, Qt::Uninitialized);
            std::memcpy(text.data(), p, size_t(length) * 2);
            record.setSlot(tag & ~WideFlag, text);
            p += length * 2;
        } else {
            record.setAsciiSlot(tag, QLatin1StringView(p, length));
            p += length;
        }
    }
}

// The slots a new record starts empty in, the complement of CarryForwardSlots.
const std::vector<int> &clearedSlots()
{
    static const std::vector<int> cleared = [] {
        const auto &carried = TelemetryRecordStore::CarryForwardSlots();
        std::vector<int> result;
        for (int n = 0; n < TTelemetryRecord::SlotCount; ++n) {
            if (std::find(carried.begin(), carried.end(), n) == carried.end())
                result.push_back(n);
        }
        return result;
    }();
    return cleared;
}

bool isTrigger(int dataId)
{
    const auto &triggers = TelemetryRecordStore::RecordTriggerIds();
    return std::find(triggers.begin(), triggers.end(), dataId) != triggers.end();
}

} // namespace

const std::vector<int> &TelemetryRecordStore::RecordTriggerIds()
{
    static const std::vector<int> ids{0x24, 0x25, 0x26, 0x02, 0x05, 0x10, 0x03};
    return ids;
}

const std::vector<int> &TelemetryRecordStore::CarryForwardSlots()
{
    static const std::vector<int> carried{1,  9,  2,  3,  4,  5,  6,  16, 17, 28, 18, 26, 34,
                                          19, 27, 35, 20, 25, 21, 22, 23, 24, 36, 37, 38, 40};
    return carried;
}

bool TelemetryRecordStore::StoreSensorValue(int dataId, int value, const LinkTexts &link)
{
    m_hasRecords = true;

    const bool started = isTrigger(dataId) && !m_current.isEmpty(dataId);
    if (started)
        StartNewRecord();

    m_current.setSlotNumber(dataId, value);
    m_current.setSlot(RecordSlots::RssiTx, link.rssiTx);
    m_current.setSlot(RecordSlots::RssiRx, link.rssiRx);
    m_current.setSlot(RecordSlots::A1, link.a1);
    m_current.setSlot(RecordSlots::A2, link.a2);
    return started;
}

void TelemetryRecordStore::StartNewRecord()
{
    const bool keyframe = m_frozen.size() % KeyframeInterval == 0;
    freeze(m_current, keyframe ? nullptr : &m_lastFrozen, m_frozen);
    m_lastFrozen = m_current;
    // The carried slots already hold their values; the rest start empty.
    for (const int slot : clearedSlots())
        m_current.clearSlot(slot);
    m_started.push_back(currentRecordIndex());
}

TTelemetryRecord TelemetryRecordStore::record(qint64 index) const
{
    if (index == currentRecordIndex())
        return m_current;
    if (index == currentRecordIndex() - 1)
        return m_lastFrozen;
    TTelemetryRecord record;
    for (qint64 i = index - index % KeyframeInterval; i <= index; ++i)
        thawInto(record, m_frozen.at(qsizetype(i)));
    return record;
}
