#pragma once

#include "ReceiverSimulator.h"
#include "SportSimulator.h"
#include "StreamSink.h"
#include "UartResampler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dtsim {

// What goes wrong between the receiver and a port read at 9600 baud.
enum class Fault { None, WrongBaud, Inverted, Sport, NoHub };

// The simulated receiver as a misconfigured port sees it: the D-series stream
// driven at another rate or inverted and read by a 9600 UART, an X-series
// receiver's S.Port read the same way, or a receiver without a hub. Without a
// fault it is the receiver itself, byte for byte.
class FaultySimulator
{
public:
    // `lineBaud` is the rate the wrong-baud line runs at.
    FaultySimulator(std::uint64_t seed, Fault fault, int lineBaud = 19200, const SenderSetup &setup = {});

    static std::optional<Fault> faultNamed(const std::string &name);

    void runUntil(std::int64_t timeUs, StreamSink &sink);
    // Writes what the reader still holds once the line has gone idle.
    void finish(StreamSink &sink);

    void setWalkAway(bool on) { m_receiver.setWalkAway(on); }
    void setPackMah(double mah) { m_receiver.setPackMah(mah); }

    std::int64_t timeUs() const;
    const StreamStats &stats() const { return m_receiver.stats(); }
    std::int64_t bytesWritten() const { return m_bytesWritten; }
    Fault fault() const { return m_fault; }

private:
    // Drives each frame the receiver sends onto the faulty line.
    class LineTap : public StreamSink
    {
    public:
        LineTap(const ReceiverSimulator &receiver, UartResampler &line, bool slowLine)
            : m_receiver(receiver), m_line(line), m_slowLine(slowLine)
        {
        }
        void write(const std::uint8_t *data, std::size_t size) override;

    private:
        const ReceiverSimulator &m_receiver;
        UartResampler &m_line;
        bool m_slowLine;
    };

    void pass(StreamSink &sink);

    Fault m_fault;
    ReceiverSimulator m_receiver;
    SportSimulator m_sport;
    std::unique_ptr<UartResampler> m_line;
    std::unique_ptr<LineTap> m_tap;
    std::vector<std::uint8_t> m_read;
    std::int64_t m_bytesWritten = 0;
};

} // namespace dtsim
