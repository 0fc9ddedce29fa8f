#include "TelemetryRecordStore.h"

#include "RecordSlots.h"
#include "decode/HubDataId.h"
#include "decode/LinkStatus.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

namespace {

constexpr int WideFlag = 0x80;

// A record differs from the one before it in a few slots only (the rest is
// carried forward), so a frozen record holds just those, and every
// KeyframeInterval-th one holds all its slots to keep a thaw short.
constexpr qint64 KeyframeInterval = 32;

// One kept slot of a frozen record: its number, its length and its text:
// ASCII bytes for an inline text, or (number | WideFlag) and UTF-16 code units.
// A kept slot of length 0 was emptied.
char *freezeSlot(const TTelemetryRecord &record, int n, char *out)
{
    const QAnyStringView text = record.slotView(n);
    if (record.isAscii(n)) {
        *out++ = char(n);
        *out++ = char(text.size());
        // The whole inline capacity: a fixed-size copy, inside the room of this slot.
        std::memcpy(out, text.data(), TTelemetryRecord::InlineCapacity);
        return out + text.size();
    }
    *out++ = char(n | WideFlag);
    *out++ = char(text.size());
    std::memcpy(out, text.data(), size_t(text.size_bytes()));
    return out + text.size_bytes();
}

// A keyframe keeps every non-empty slot; any other record the slots that
// differ from the record before it, in slot order.
void freeze(const TTelemetryRecord &record, const TTelemetryRecord::SlotMask &kept, TextArena &arena)
{
    // Room for every slot at its longest.
    char buffer[TTelemetryRecord::SlotCount * (2 + 2 * TTelemetryRecord::MaxSlotLength)];
    char *out = buffer;
    for (int word = 0; word < int(kept.size()); ++word) {
        for (quint64 bits = kept[word]; bits != 0; bits &= bits - 1)
            out = freezeSlot(record, word * 64 + qCountTrailingZeroBits(bits), out);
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
const TTelemetryRecord::SlotMask ClearedSlots = [] {
    const auto &carried = TelemetryRecordStore::CarryForwardSlots();
    TTelemetryRecord::SlotMask cleared{};
    for (int n = 0; n < TTelemetryRecord::SlotCount; ++n) {
        if (std::find(carried.begin(), carried.end(), n) == carried.end())
            TTelemetryRecord::addSlot(cleared, n);
    }
    return cleared;
}();

// RecordTriggerIds as bits, asked for every sensor frame.
const quint64 TriggerBits = [] {
    quint64 bits = 0;
    for (const int id : TelemetryRecordStore::RecordTriggerIds())
        bits |= quint64(1) << id;
    return bits;
}();

bool isTrigger(int dataId)
{
    return unsigned(dataId) < 64 && (TriggerBits >> dataId) & 1;
}

} // namespace

const std::vector<int> &TelemetryRecordStore::RecordTriggerIds()
{
    using namespace HubDataId;
    static const std::vector<int> ids{AccelX, AccelY, AccelZ, Temperature1, Temperature2, BaroAltitudeWhole, Rpm};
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
    TTelemetryRecord::addSlot(m_changed, dataId);
    m_current.setSlot(RecordSlots::RssiTx, link.rssiTx);
    m_current.setSlot(RecordSlots::RssiRx, link.rssiRx);
    m_current.setSlot(RecordSlots::A1, link.a1);
    m_current.setSlot(RecordSlots::A2, link.a2);
    for (const int slot : {RecordSlots::RssiTx, RecordSlots::RssiRx, RecordSlots::A1, RecordSlots::A2})
        TTelemetryRecord::addSlot(m_changed, slot);
    return started;
}

bool TelemetryRecordStore::StoreSensorValue(int dataId, int value, const LinkTexts &link, bool linkChanged)
{
    // Since the last call, in the same record, the link slots hold these
    // texts and are marked changed, unless this frame's data ID is one of them.
    if (linkChanged || !m_hasRecords || (dataId >= RecordSlots::RssiTx && dataId <= RecordSlots::A2) ||
        (isTrigger(dataId) && !m_current.isEmpty(dataId)))
        return StoreSensorValue(dataId, value, link);
    m_current.setSlotNumber(dataId, value);
    TTelemetryRecord::addSlot(m_changed, dataId);
    return false;
}

void TelemetryRecordStore::StartNewRecord()
{
    if (!m_historyKept) {
        m_recent.push_back(m_current);
        m_lastFrozen = m_current;
        ++m_finished;
        m_changed = m_current.clearSlots(ClearedSlots);
        m_started.push_back(currentRecordIndex());
        return;
    }
    const bool keyframe = m_frozen.size() % KeyframeInterval == 0;
    TTelemetryRecord::SlotMask kept{};
    if (keyframe) {
        kept = m_current.filledSlots();
    } else {
        // Only a slot set or emptied since the record before can differ from it.
        for (int word = 0; word < int(kept.size()); ++word) {
            for (quint64 bits = m_changed[word]; bits != 0; bits &= bits - 1) {
                const int n = word * 64 + qCountTrailingZeroBits(bits);
                if (!m_current.sameSlot(n, m_lastFrozen))
                    TTelemetryRecord::addSlot(kept, n);
            }
        }
    }
    freeze(m_current, kept, m_frozen);
    ++m_finished;
    m_lastFrozen = m_current;
    // The carried slots already hold their values; the rest start empty.
    m_changed = m_current.clearSlots(ClearedSlots);
    m_started.push_back(currentRecordIndex());
}

TTelemetryRecord TelemetryRecordStore::record(qint64 index) const
{
    if (index == currentRecordIndex())
        return m_current;
    if (index == currentRecordIndex() - 1)
        return m_lastFrozen;
    if (!m_historyKept) {
        const qint64 first = currentRecordIndex() - qint64(m_recent.size());
        return index >= first ? m_recent[size_t(index - first)] : TTelemetryRecord();
    }
    TTelemetryRecord record;
    for (qint64 i = index - index % KeyframeInterval; i <= index; ++i)
        thawInto(record, m_frozen.at(qsizetype(i)));
    return record;
}
