/*
 * Runs a capture through a private decoding core without waiting out the recorded times, which
 * drive the core's clock instead, and returns the flight, curves and track its subscribers build.
 */
#include "RecordingSeries.h"

#include "base/SaturatingMs.h"
#include "capture/CaptureReader.h"
#include "core/BatchCore.h"
#include "core/SilentView.h"

#include <algorithm>

std::unique_ptr<RecordingSeries> RecordingSeries::load(CaptureReader &reader, Sender sender, std::stop_token stop,
                                                       const Progress &progress)
{
    std::unique_ptr<RecordingSeries> result(new RecordingSeries);
    result->m_flight.setSender(sender);
    SilentView view;
    qint64 clockMs = 0;
    // The curves need the frames only: no records, table or text.
    BatchCore core(view, [&clockMs] { return clockMs; });
    core.setRecordsKept(false);
    // The flight state goes first: the curves read it, so it must have taken in a frame before
    // they do.
    core.addSubscriber(&result->m_flight);
    for (TelemetrySubscriber *subscriber : result->m_series.subscribers())
        core.addSubscriber(subscriber);
    core.addSubscriber(&result->m_track);
    reader.rewind();
    const qint64 durationMs = reader.summary().durationMs;
    int percent = -1;
    CaptureReader::Record record;
    while (reader.next(record)) {
        if (stop.stop_requested())
            return nullptr;
        // The core's clock callback reads this variable, so it is set before the chunk is decoded.
        clockMs = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
        // Without a duration the percent stays at 0 until the closing 100; the clamp holds a
        // record timed past the duration at 100.
        const int now = durationMs > 0 ? int(std::clamp<qint64>(SaturatingMs::percent(record.receivedMs, durationMs), 0, 100)) : 0;
        if (progress && now > percent)
            progress(percent = now);
    }
    reader.rewind();
    if (progress && percent < 100)
        progress(100);
    return result;
}
