#pragma once

#include "TTelemetryRecord.h"
#include "TextArena.h"

#include <QtGlobal>

#include <vector>

struct LinkTexts;

// The growing list of snapshot records. Only the current record is kept as a
// full TTelemetryRecord; finished records are frozen into a compact encoding
// (their non-empty slots only), so a day of records costs little memory.
class TelemetryRecordStore
{
public:
    static const std::vector<int> &RecordTriggerIds();
    static const std::vector<int> &CarryForwardSlots();

    // Stores one sensor frame; returns true when it started a new record.
    bool StoreSensorValue(int dataId, int value, const LinkTexts &link);
    // The same for a caller that knows whether the link texts may have
    // changed since its last call: texts that cannot have changed are not
    // copied into the record again.
    bool StoreSensorValue(int dataId, int value, const LinkTexts &link, bool linkChanged);

    // Without history a finished record is kept only until the started
    // records are cleared: a decode that writes each record once needs no
    // more, and its memory stays the same however long the recording is.
    // Set before the first record.
    void setHistoryKept(bool kept) { m_historyKept = kept; }

    bool isEmpty() const { return !m_hasRecords; }
    qint64 recordCount() const { return m_hasRecords ? m_finished + 1 : 0; }
    const TTelemetryRecord &currentRecord() const { return m_current; }
    qint64 currentRecordIndex() const { return recordCount() - 1; }
    // Any record by index, the current one included; without history only
    // the started records and the one before the current one.
    TTelemetryRecord record(qint64 index) const;

    // Indexes of the records started since the last clear, in order.
    const std::vector<qint64> &startedRecords() const { return m_started; }
    void clearStartedRecords()
    {
        m_started.clear();
        m_recent.clear();
    }

private:
    void StartNewRecord();

    TextArena m_frozen;
    qint64 m_finished = 0;
    bool m_historyKept = true;
    // Without history: the records finished since the started ones were cleared.
    std::vector<TTelemetryRecord> m_recent;
    TTelemetryRecord m_current;
    TTelemetryRecord m_lastFrozen; // the record before the current one
    // The slots of the current record set or emptied since it started.
    TTelemetryRecord::SlotMask m_changed{};
    bool m_hasRecords = false;
    std::vector<qint64> m_started;
};
