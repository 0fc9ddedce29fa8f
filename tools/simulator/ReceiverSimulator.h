#pragma once

#include "ControllerEncoder.h"
#include "FlightModel.h"
#include "Random.h"
#include "SensorHubStream.h"
#include "StreamStats.h"
#include "WalkAway.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dtsim {

class StreamSink;

// A FrSky D-series telemetry receiver at 9600 baud: link status frames about
// every 36 ms and user-data frames forwarding the sensor hub's stream as it
// arrives. Time is simulated and advances by one byte time per byte sent, so
// the link never carries more than 960 bytes a second.
class ReceiverSimulator
{
public:
    static constexpr std::int64_t ByteTimeUs = SensorHubStream::ByteTimeUs;
    static constexpr std::int64_t LinkStatusPeriodUs = 36000;
    static constexpr std::int64_t FastPeriodUs = 200000;
    static constexpr std::int64_t GpsPeriodUs = 1000000;
    static constexpr std::int64_t BatteryPeriodUs = 1000000;
    static constexpr std::int64_t DateTimePeriodUs = 5000000;

    explicit ReceiverSimulator(std::uint64_t seed);
    // A flight controller instead of FrSky's sensors on the hub line.
    ReceiverSimulator(std::uint64_t seed, const SenderSetup &setup);

    // Sends whole link frames until the simulated clock reaches timeUs; the
    // last frame may end a few milliseconds later.
    void runUntil(std::int64_t timeUs, StreamSink &sink);
    // Without a hub the receiver sends link status frames only.
    void setHubConnected(bool connected) { m_hubConnected = connected; }

    // The position and signal strengths of a walk away from home instead of
    // the flight's (a flight controller keeps the flight's position).
    void setWalkAway(bool on);
    // The pack's capacity, 2200 mAh unless set; call before the first run.
    void setPackMah(double mah) { m_flight.setPackMah(mah); }

    std::int64_t timeUs() const { return m_nowUs; }
    const StreamStats &stats() const { return m_stats; }

private:
    void feedHub();
    std::int64_t nextHubUs() const;
    void sendLinkStatus(StreamSink &sink);
    void sendUserData(int available, StreamSink &sink);
    // Writes 0x7E, the type, the payload with 0x7E/0x7D stuffed, 0x7E.
    void sendFrame(std::uint8_t type, const std::array<std::uint8_t, 8> &payload, StreamSink &sink);
    double seconds() const { return double(m_nowUs) / 1e6; }

    Random m_random;
    FlightModel m_flight;
    std::unique_ptr<ControllerEncoder> m_controller; // none for FrSky's sensors
    std::optional<WalkAway> m_walk;
    SensorHubStream m_hub;
    StreamStats m_stats;
    std::int64_t m_nowUs = 0;
    std::int64_t m_nextLinkStatusUs = 0;
    std::int64_t m_nextFastUs = 0;
    std::int64_t m_nextGpsUs = 0;
    std::int64_t m_nextBatteryUs = 0;
    std::int64_t m_nextDateTimeUs = 0;
    std::array<std::uint8_t, 6> m_userBytes{}; // the receiver's buffer: stale bytes stay
    std::uint8_t m_sequence = 0;
    bool m_hubConnected = true;
    bool m_pairPending = false;           // a 0x5D sent, its second byte not yet
    bool m_frameOpen = false;             // a sensor frame started, its closing 0x5E not sent
    bool m_frameFromEarlierFrame = false; // ... and started in an earlier user-data frame
    std::vector<std::uint8_t> m_out;
};

} // namespace dtsim
