/*
 * Plays a receiver in simulated time: runUntil feeds due sensor groups into the hub stream, then
 * sends either a link status frame or the hub bytes that have arrived, up to six at a time. Both
 * kinds go through sendFrame, which moves the clock on by the frame's length and writes to the
 * sink; what the frame carried is reported afterwards. The hub's stream is cut without regard to
 * its own framing, so the state of open sensor frames and stuffing pairs outlives a user-data
 * frame.
 */
#include "ReceiverSimulator.h"

#include "StreamSink.h"

#include <algorithm>

namespace dtsim {

namespace {
constexpr std::uint8_t LinkDelimiter = 0x7E;
constexpr std::uint8_t LinkEscape = 0x7D;
constexpr std::uint8_t TypeLinkStatus = 0xFE;
constexpr std::uint8_t TypeUserData = 0xFD;
constexpr int UserBytes = 6;
} // namespace

ReceiverSimulator::ReceiverSimulator(std::uint64_t seed) : m_random(seed), m_flight(seed ^ 0x5A5A5A5AULL)
{
    // The receiver is switched on before the hub has said anything.
    m_nextFastUs = 100000;
    // GPS, battery and date groups start 200 ms apart and have periods of whole seconds, so no two
    // of them fall due together.
    m_nextGpsUs = 500000;
    m_nextBatteryUs = 300000;
    m_nextDateTimeUs = 700000;
}

ReceiverSimulator::ReceiverSimulator(std::uint64_t seed, const SenderSetup &setup) : ReceiverSimulator(seed)
{
    m_flight.setEdgeValues(setup.edgeValues);
    m_controller = ControllerEncoder::create(m_flight, setup);
}

void ReceiverSimulator::setWalkAway(bool on)
{
    // Turning the walk on draws a seed from m_random, which shifts the later draws for the frame
    // sizes.
    m_walk.reset();
    if (on)
        m_walk.emplace(m_random.next());
}

void ReceiverSimulator::runUntil(std::int64_t timeUs, StreamSink &sink)
{
    while (m_nowUs < timeUs) {
        if (!m_hubConnected) {
            if (m_nowUs >= m_nextLinkStatusUs) {
                sendLinkStatus(sink);
                m_nextLinkStatusUs += LinkStatusPeriodUs;
            } else {
                m_nowUs = std::min(m_nextLinkStatusUs, timeUs);
            }
            continue;
        }
        feedHub();
        if (m_nowUs >= m_nextLinkStatusUs) {
            sendLinkStatus(sink);
            // Counted from the due time, not from now, so a late frame doesn't push back the ones
            // after it.
            m_nextLinkStatusUs += LinkStatusPeriodUs;
            continue;
        }
        const int available = m_hub.empty() ? 0 : m_hub.arrived(m_nowUs, UserBytes);
        if (available > 0) {
            sendUserData(available, sink);
            continue;
        }
        // Idle line: wait for whatever comes first.
        std::int64_t next = std::min({m_nextLinkStatusUs, nextHubUs(), timeUs});
        if (!m_hub.empty())
            next = std::min(next, m_hub.nextArrivalUs());
        // At least 1 µs on, so the loop can't stall on a due time already reached.
        m_nowUs = std::max(next, m_nowUs + 1);
    }
}

std::int64_t ReceiverSimulator::nextHubUs() const
{
    if (m_controller)
        return m_controller->nextDueUs();
    return std::min({m_nextFastUs, m_nextGpsUs, m_nextBatteryUs, m_nextDateTimeUs});
}

void ReceiverSimulator::feedHub()
{
    if (m_controller) {
        m_controller->feed(m_nowUs, m_hub);
        return;
    }
    // Groups due at the same moment go out in this order, one after another.
    if (m_nowUs >= m_nextFastUs) {
        // The flight is sampled at the due time, not at m_nowUs, so a long link frame before it
        // doesn't change the values.
        m_hub.sendGroup(m_flight.fastGroup(double(m_nextFastUs) / 1e6), m_nextFastUs);
        m_nextFastUs += FastPeriodUs;
    }
    if (m_nowUs >= m_nextGpsUs) {
        const double t = double(m_nextGpsUs) / 1e6;
        m_hub.sendGroup(m_walk ? m_walk->gpsGroup(t) : m_flight.gpsGroup(t), m_nextGpsUs);
        m_nextGpsUs += GpsPeriodUs;
    }
    if (m_nowUs >= m_nextBatteryUs) {
        m_hub.sendGroup(m_flight.batteryGroup(double(m_nextBatteryUs) / 1e6), m_nextBatteryUs);
        m_nextBatteryUs += BatteryPeriodUs;
    }
    if (m_nowUs >= m_nextDateTimeUs) {
        m_hub.sendGroup(m_flight.dateTimeGroup(double(m_nextDateTimeUs) / 1e6), m_nextDateTimeUs);
        m_nextDateTimeUs += DateTimePeriodUs;
    }
}

void ReceiverSimulator::sendLinkStatus(StreamSink &sink)
{
    LinkValues v = m_flight.link(seconds());
    if (m_walk)
        v = m_walk->link(seconds(), v);
    const std::array<std::uint8_t, 8> payload{
        std::uint8_t(v.a1), std::uint8_t(v.a2), std::uint8_t(v.rssiTx), std::uint8_t(v.rssiRx), 0, 0, 0, 0};
    sendFrame(TypeLinkStatus, payload, sink);
    ++m_stats.linkStatusFrames;
    sink.linkStatusSent(v);
}

void ReceiverSimulator::sendUserData(int available, StreamSink &sink)
{
    // The radio often forwards what it has before the buffer fills up.
    int n = available;
    if (m_random.chance(0.3))
        n = m_random.between(1, available);

    std::vector<SensorValue> closed;
    // Each group's truth follows its last frame: (frames closed before it, truth).
    std::vector<std::pair<std::size_t, GroupTruth>> truths;
    for (int i = 0; i < n; ++i) {
        const SensorHubStream::Byte b = m_hub.take();
        m_userBytes[std::size_t(i)] = b.value;

        // The 0x5D may have been the last byte of the previous user-data frame; then i is 0 here
        // and the pair was split.
        if (m_pairPending) {
            m_pairPending = false;
            ++(b.value == 0x3E ? m_stats.hubStuffed5E : m_stats.hubStuffed5D);
            if (i == 0)
                ++m_stats.hubPairsSplit;
        } else if (b.escape) {
            m_pairPending = true;
        }

        // One 0x5E can close a frame and open the next, so closing is handled first; the other way
        // round the new frame would be marked as not open.
        if (b.closes) {
            closed.push_back(*b.closes);
            if (m_frameFromEarlierFrame)
                ++m_stats.sensorFramesSplit;
            m_frameOpen = false;
        }
        if (b.endsGroup)
            truths.emplace_back(closed.size(), m_hub.takeTruth());
        if (b.frameStart) {
            m_frameOpen = true;
            m_frameFromEarlierFrame = false;
        }
    }
    // A frame still open here counts as split once its closing 0x5E comes.
    m_frameFromEarlierFrame = m_frameOpen;

    std::array<std::uint8_t, 8> payload{};
    payload[0] = std::uint8_t(n);
    payload[1] = m_sequence++;
    std::copy(m_userBytes.begin(), m_userBytes.end(), payload.begin() + 2);
    sendFrame(TypeUserData, payload, sink);

    ++m_stats.userDataFrames;
    if (n < UserBytes)
        ++m_stats.shortUserDataFrames;
    auto truth = truths.begin();
    // One pass more than there are frames, for truths that follow the last one. With 2 frames
    // closed and a truth at 1, the order is frame, truth, frame.
    for (std::size_t i = 0; i <= closed.size(); ++i) {
        for (; truth != truths.end() && truth->first == i; ++truth)
            sink.groupTruthSent(truth->second);
        if (i < closed.size()) {
            ++m_stats.sensorFrames;
            sink.sensorFrameSent(closed[i]);
        }
    }
}

void ReceiverSimulator::sendFrame(std::uint8_t type, const std::array<std::uint8_t, 8> &payload,
                                  StreamSink &sink)
{
    m_out.clear();
    m_out.push_back(LinkDelimiter);
    m_out.push_back(type);
    for (const std::uint8_t b : payload) {
        // 0x7E goes out as 0x7D 0x5E and 0x7D as 0x7D 0x5D, so a bare 0x7E can't appear inside the
        // payload.
        if (b == LinkDelimiter || b == LinkEscape) {
            m_out.push_back(LinkEscape);
            m_out.push_back(b ^ 0x20);
            ++(b == LinkDelimiter ? m_stats.linkStuffed7E : m_stats.linkStuffed7D);
        } else {
            m_out.push_back(b);
        }
    }
    m_out.push_back(LinkDelimiter);
    m_stats.bytes += std::int64_t(m_out.size());
    // Stuffing costs time too: a frame has 11 to 19 bytes and takes 11462 to 19798 µs.
    m_nowUs += std::int64_t(m_out.size()) * ByteTimeUs;
    sink.write(m_out.data(), m_out.size());
}

} // namespace dtsim
