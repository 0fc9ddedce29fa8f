/*
 * Replays a capture from its first record through a batch core and collects the flights found. The
 * records' receive times serve as the clock, so the result does not hang on the speed of the
 * replay. Raised alarms reach the finder as captions, and the finder's results are read only after
 * finish().
 */
#include "CaptureFlights.h"

#include "FlightFinder.h"
#include "alarms/AlarmCatalog.h"
#include "base/SaturatingMs.h"
#include "alarms/AlarmEngine.h"
#include "capture/CaptureReader.h"
#include "core/BatchCore.h"
#include "core/SilentView.h"
#include "flight/FlightState.h"

CaptureFlights CaptureFlights::of(CaptureReader &reader, const AlarmSettings &alarms,
                                  const std::optional<FlightCarry> &carryIn)
{
    CaptureFlights result;
    result.readable = reader.isValid();
    if (!reader.isValid()) {
        result.problem = reader.errorText();
        return result;
    }
    result.problem = reader.damageText();
    result.startUtcMs = reader.startUtcMs();
    result.durationMs = reader.summary().durationMs;

    SilentView view;
    qint64 clockMs = 0;
    BatchCore core(view, [&clockMs] { return clockMs; });
    // Only the frames are looked at.
    core.setRecordsKept(false);
    FlightState flight;
    core.addSubscriber(&flight);
    AlarmEngine engine(flight);
    engine.setSettings(alarms);
    FlightFinder finder(flight, reader.startUtcMs());
    engine.setListener([&finder](const AlarmEvent &e) {
        if (e.kind == AlarmEvent::Kind::Raised)
            finder.alarmRaised(AlarmCatalog::caption(e.id));
    });
    core.addSubscriber(&engine);
    core.addSubscriber(&finder);
    // The carried flight is handed over before the first record is decoded.
    const bool carried = carryIn && carryIn->continuesInto(reader.startUtcMs());
    if (carried)
        finder.carryIn(*carryIn);

    reader.rewind();
    CaptureReader::Record record;
    qint64 nextTickMs = AlarmTickMs;
    while (reader.next(record)) {
        clockMs = record.receivedMs;
        // Time alarms run before the record's bytes are decoded. After a gap from 1000 to 5000 ms
        // there is one tick, and the next is due at 5500.
        if (record.receivedMs >= nextTickMs) {
            engine.tick(record.receivedMs);
            nextTickMs = SaturatingMs::sum(record.receivedMs, AlarmTickMs);
        }
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    reader.rewind();
    finder.finish();
    result.flights = finder.flights();
    result.carryOut = finder.carryOut();
    // An accepted carry is not enough: the first flight must also consist of several pieces.
    result.endsCarried = carried && !result.flights.empty() && result.flights.front().pieces > 1;
    return result;
}
