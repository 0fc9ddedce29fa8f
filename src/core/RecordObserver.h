#pragma once

#include <QtGlobal>

class TTelemetryRecord;

// One record as the core presents it: shown in the table and written to the
// output file, with the counter and receive time it got there.
struct PresentedRecord
{
    qint64 index; // the table column
    const TTelemetryRecord &record;
    qint64 msCounter;
    qint64 receivedMs; // in ms of the core's clock, or the recording's stamps
};

// Hears every record the core presents, in order, on the core's thread; an
// export writes a row per record from here.
class RecordObserver
{
public:
    virtual ~RecordObserver() = default;
    virtual void recordPresented(const PresentedRecord &presented) = 0;
};
