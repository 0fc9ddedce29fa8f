#include "RecordingSeries.h"

#include "capture/CaptureReader.h"
#include "core/TelemetryCore.h"
#include "export/SilentView.h"

std::unique_ptr<RecordingSeries> RecordingSeries::load(CaptureReader &reader)
{
    std::unique_ptr<RecordingSeries> result(new RecordingSeries);
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core(view, [&clockMs] { return clockMs; });
    core.addSubscriber(&result->m_flight);
    for (TelemetrySubscriber *subscriber : result->m_series.subscribers())
        core.addSubscriber(subscriber);
    reader.rewind();
    CaptureReader::Record record;
    while (reader.next(record)) {
        clockMs = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    reader.rewind();
    return result;
}
