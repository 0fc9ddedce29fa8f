#include "TelemetryRecordStore.h"

#include "decode/LinkStatus.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Frozen record: for each non-empty slot, its number, its length and its UTF-8 text.
QByteArray freeze(const TTelemetryRecord &record)
{
    QByteArray bytes;
    bytes.reserve(256);
    for (int n = 0; n < TTelemetryRecord::SlotCount; ++n) {
        if (record.isEmpty(n))
            continue;
        const QByteArray text = record.slot(n).toUtf8().left(255);
        bytes.append(char(n));
        bytes.append(char(quint8(text.size())));
        bytes.append(text);
    }
    return bytes;
}

TTelemetryRecord thaw(QByteArrayView bytes)
{
    TTelemetryRecord record;
    qsizetype i = 0;
    while (i + 1 < bytes.size()) {
        const int slot = quint8(bytes[i]);
        const int length = quint8(bytes[i + 1]);
        record.setSlot(slot, QString::fromUtf8(bytes.sliced(i + 2, length)));
        i += 2 + length;
    }
    return record;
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

    const auto &triggers = RecordTriggerIds();
    const bool started =
        std::find(triggers.begin(), triggers.end(), dataId) != triggers.end() && !m_current.isEmpty(dataId);
    if (started)
        StartNewRecord();

    m_current.setSlot(dataId, QString::number(value));
    m_current.setSlot(41, link.rssiTx);
    m_current.setSlot(42, link.rssiRx);
    m_current.setSlot(43, link.a1);
    m_current.setSlot(44, link.a2);
    return started;
}

void TelemetryRecordStore::StartNewRecord()
{
    m_frozen.append(freeze(m_current));
    TTelemetryRecord next;
    for (int slot : CarryForwardSlots())
        next.setSlot(slot, m_current.slot(slot));
    m_current = std::move(next);
    m_started.push_back(CurrentRecordIndex());
}

TTelemetryRecord TelemetryRecordStore::record(qint64 index) const
{
    if (index == CurrentRecordIndex())
        return m_current;
    return thaw(m_frozen.at(qsizetype(index)));
}

