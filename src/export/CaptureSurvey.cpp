/*
 * Replays a recording through a decoding core with a silent view and collects what the subscribers
 * saw. One pass decodes everything for the survey, the other stops as soon as the sender is
 * recognised. Both drive the core's clock from the record stamps and rewind the reader before and
 * after.
 */
#include "CaptureSurvey.h"

#include "capture/CaptureReader.h"
#include "core/BatchCore.h"
#include "core/SilentView.h"
#include "decode/TelemetrySubscriber.h"
#include "diagnosis/LinkDiagnosis.h"
#include "flight/FlightState.h"

namespace {

struct FrameCounter : TelemetrySubscriber
{
    void hubFrame(const HubFrameSample &) override { ++hub; }
    void linkFrame(const LinkFrameSample &) override { ++link; }
    qint64 hub = 0;
    qint64 link = 0;
};

} // namespace

CaptureSurvey CaptureSurvey::of(CaptureReader &reader, Sender sender)
{
    SilentView view;
    qint64 clockMs = 0;
    BatchCore core(view, [&clockMs] { return clockMs; });
    // Only counted.
    core.setRecordHistoryKept(false);
    FrameCounter counter;
    core.addSubscriber(&counter);
    // No port is opened on it, since recordingFigures() judges the totals alone; its start stays
    // at 0, so the recording's duration is measured from there.
    LinkDiagnosis diagnosis;
    core.addSubscriber(&diagnosis);
    FlightState flight;
    flight.setSender(sender);
    core.addSubscriber(&flight);
    reader.rewind();
    CaptureReader::Record record;
    while (reader.next(record)) {
        // Set before decoding, because the core reads this variable through the lambda and would
        // otherwise see the previous record's time.
        clockMs = record.receivedMs;
        diagnosis.bytesReceived(record.bytes, record.receivedMs);
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    reader.rewind();

    CaptureSurvey survey;
    survey.linkFrames = counter.link;
    survey.hubFrames = counter.hub;
    survey.records = core.records().recordCount();
    survey.streamErrors = view.streamErrors();
    survey.firstStreamErrors = view.firstErrors();
    const LinkFigures judged = diagnosis.recordingFigures(reader.summary().durationMs);
    survey.linkFault = judged.fault;
    survey.linkLostAtMs = judged.lostAtMs;
    survey.sender = flight.sender();
    return survey;
}

Sender CaptureSurvey::recognise(CaptureReader &reader, qint64 ms)
{
    SilentView view;
    qint64 clockMs = 0;
    TelemetryCore core(view, [&clockMs] { return clockMs; });
    FlightState flight;
    core.addSubscriber(&flight);
    reader.rewind();
    CaptureReader::Record record;
    // The sender is checked before reading, so recognition ends the pass without fetching another
    // record. A record stamped exactly ms is still decoded; the first later one is read but
    // dropped. If nothing else is recognised, FrSkySensors is returned.
    while (flight.sender().sender() == Sender::FrSkySensors && reader.next(record) && record.receivedMs <= ms) {
        clockMs = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    reader.rewind();
    return flight.sender().sender();
}
