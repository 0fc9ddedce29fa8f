/*
 * Passes the simulated receiver's bytes to a sink, either straight through or by way of a
 * UartResampler that stands for the faulty line. m_line exists for the three line faults alone,
 * and its presence picks the path in runUntil(). The receiver drives the line through LineTap,
 * S.Port drives it directly, and what the reader makes of it is gathered in m_read for pass() to
 * hand on. finish() belongs after the last runUntil().
 */
#include "FaultySimulator.h"

namespace dtsim {

FaultySimulator::FaultySimulator(std::uint64_t seed, Fault fault, int lineBaud, const SenderSetup &setup)
    : m_fault(fault), m_receiver(seed, setup), m_sport(seed)
{
    switch (fault) {
    case Fault::None:
        break;
    case Fault::NoHub:
        m_receiver.setHubConnected(false);
        break;
    case Fault::WrongBaud:
        m_line = std::make_unique<UartResampler>(lineBaud, false);
        break;
    case Fault::Inverted:
        m_line = std::make_unique<UartResampler>(UartResampler::ReaderBaud, true);
        break;
    case Fault::Sport:
        m_line = std::make_unique<UartResampler>(SportSimulator::Baud, false);
        break;
    }
    // The tap keeps references to the receiver and the line; both are declared before it, so they
    // are destroyed after it.
    if (m_line && fault != Fault::Sport)
        m_tap = std::make_unique<LineTap>(m_receiver, *m_line, lineBaud < UartResampler::ReaderBaud);
}

std::optional<Fault> FaultySimulator::faultNamed(const std::string &name)
{
    if (name == "none")
        return Fault::None;
    if (name == "wrong-baud")
        return Fault::WrongBaud;
    if (name == "inverted")
        return Fault::Inverted;
    if (name == "sport")
        return Fault::Sport;
    if (name == "no-hub")
        return Fault::NoHub;
    return std::nullopt;
}

std::int64_t FaultySimulator::timeUs() const
{
    return m_fault == Fault::Sport ? m_sport.timeUs() : m_receiver.timeUs();
}

void FaultySimulator::runUntil(std::int64_t timeUs, StreamSink &sink)
{
    if (!m_line) {
        // Counted on the way through, so the receiver's stream stays untouched.
        const std::int64_t before = m_receiver.stats().bytes;
        m_receiver.runUntil(timeUs, sink);
        // The receiver's count is a running total, so this call's share is the difference.
        m_bytesWritten += m_receiver.stats().bytes - before;
        return;
    }
    if (m_fault == Fault::Sport)
        m_sport.runUntil(timeUs, *m_line);
    else
        m_receiver.runUntil(timeUs, *m_tap);
    m_line->read(m_read);
    pass(sink);
}

void FaultySimulator::finish(StreamSink &sink)
{
    if (!m_line)
        return;
    m_line->finish(m_read);
    pass(sink);
}

void FaultySimulator::pass(StreamSink &sink)
{
    if (m_read.empty())
        return;
    sink.write(m_read.data(), m_read.size());
    // On this path the count is of bytes the reader delivered, not of those the receiver sent.
    m_bytesWritten += std::int64_t(m_read.size());
    m_read.clear();
}

void FaultySimulator::LineTap::write(const std::uint8_t *data, std::size_t size)
{
    // The receiver has already counted the frame's time at 9600 baud.
    const std::int64_t startUs = m_receiver.timeUs() - std::int64_t(size) * ReceiverSimulator::ByteTimeUs;
    // A line slower than the frames come drops those it has no time for,
    // instead of falling ever further behind.
    if (m_slowLine && m_line.busyAt(startUs))
        return;
    // A frame goes onto the line whole, from its own start time, or not at all.
    m_line.drive(startUs, data, size);
}

} // namespace dtsim
