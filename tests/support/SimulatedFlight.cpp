/*
 * Plays a simulated receiver for a given time and keeps what it emits, so that tests can compare
 * decoded bytes with the values that were sent. Each factory sets up a simulator and passes it to
 * recorded(), where a Recorder is the sink that fills the flight's vectors in the order of the
 * callbacks. The finished flight can then be joined into one byte string or written as a capture,
 * whole or as a time window.
 */
#include "SimulatedFlight.h"

#include "ReceiverSimulator.h"
#include "Sender.h"
#include "StreamSink.h"
#include "capture/CaptureWriter.h"

namespace {

// Holds references to both the simulator, read for the clock, and the flight it fills, so it must
// not outlive either.
class Recorder : public dtsim::StreamSink
{
public:
    Recorder(const dtsim::ReceiverSimulator &sim, SimulatedFlight &flight) : m_sim(sim), m_flight(flight) {}

    void write(const std::uint8_t *data, std::size_t size) override
    {
        m_flight.chunks.push_back({now(), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))});
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        m_flight.frames.push_back({now(), v.id, v.value});
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        m_flight.links.push_back({now(), v.a1, v.a2, v.rssiTx, v.rssiRx});
    }
    void groupTruthSent(const dtsim::GroupTruth &t) override
    {
        SimulatedFlight::Truth truth{now(), t.group, {}};
        // A name that occurs twice in a group keeps its last value.
        for (const dtsim::TruthValue &v : t.values)
            truth.values[v.name] = v.value;
        m_flight.truths.push_back(std::move(truth));
    }

private:
    // Microseconds are cut to whole milliseconds: 1999 us is stamped as 1 ms, so several entries
    // can share a stamp.
    qint64 now() const { return m_sim.timeUs() / 1000; }

    const dtsim::ReceiverSimulator &m_sim;
    SimulatedFlight &m_flight;
};

// What `sim` sends until `durationMs`, as it is set up.
SimulatedFlight recorded(dtsim::ReceiverSimulator &sim, qint64 durationMs)
{
    SimulatedFlight flight;
    Recorder recorder(sim, flight);
    sim.runUntil(durationMs * 1000, recorder);
    return flight;
}

} // namespace

SimulatedFlight SimulatedFlight::run(quint64 seed, qint64 durationMs)
{
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    return recorded(sim, durationMs);
}

SimulatedFlight SimulatedFlight::walkAway(quint64 seed, qint64 durationMs)
{
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    // Set before recorded() runs, because the whole flight is played inside that call.
    sim.setWalkAway(true);
    return recorded(sim, durationMs);
}

SimulatedFlight SimulatedFlight::betaflight(quint64 seed, qint64 durationMs)
{
    dtsim::SenderSetup setup;
    setup.sender = dtsim::Sender::Betaflight;
    return of(seed, durationMs, setup);
}

SimulatedFlight SimulatedFlight::of(quint64 seed, qint64 durationMs, const dtsim::SenderSetup &setup)
{
    dtsim::ReceiverSimulator sim(seed, setup);
    return recorded(sim, durationMs);
}

SimulatedFlight SimulatedFlight::withPack(quint64 seed, qint64 durationMs, double packMah)
{
    dtsim::ReceiverSimulator sim(seed);
    sim.setPackMah(packMah);
    return recorded(sim, durationMs);
}

QByteArray SimulatedFlight::bytes() const
{
    QByteArray all;
    for (const Chunk &chunk : chunks)
        all += chunk.bytes;
    return all;
}

QString SimulatedFlight::writeCapture(const QString &path, qint64 startUtcMs, const QString &port) const
{
    CaptureWriter writer;
    if (!writer.open(path, port, startUtcMs, 0))
        return writer.failureText();
    for (const Chunk &chunk : chunks) {
        // The first failure text ends the writing and goes to the caller; otherwise the result is
        // that of close().
        const QString failure = writer.append(chunk.bytes, chunk.ms);
        if (!failure.isEmpty())
            return failure;
    }
    return writer.close();
}

QString SimulatedFlight::writeCapture(const QString &path, qint64 startUtcMs, qint64 fromMs, qint64 toMs) const
{
    CaptureWriter writer;
    if (!writer.open(path, QStringLiteral("sim"), startUtcMs, 0))
        return writer.failureText();
    for (const Chunk &chunk : chunks) {
        // The window is half open: a chunk stamped exactly toMs is left to a capture that starts
        // there, so adjacent windows neither lose nor repeat one.
        if (chunk.ms < fromMs || chunk.ms >= toMs)
            continue;
        // Stamps count from the window's start: with fromMs 5000, a chunk at 5200 is written at
        // 200.
        const QString failure = writer.append(chunk.bytes, chunk.ms - fromMs);
        if (!failure.isEmpty())
            return failure;
    }
    return writer.close();
}
