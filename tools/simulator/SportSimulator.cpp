/*
 * Plays an S.Port receiver and its sensors on one shared line. runUntil polls one ID per period,
 * in table order, and drives the poll and then whatever reply builds for that ID. An ID without a
 * sensor gets an empty reply, so its slot holds the poll alone.
 */
#include "SportSimulator.h"

#include "UartResampler.h"

#include <array>

namespace dtsim {

namespace {

// Physical IDs 0–27 with their three check bits, in polling order.
constexpr std::array<std::uint8_t, 28> PhysicalIds = {
    0x00, 0xA1, 0x22, 0x83, 0xE4, 0x45, 0xC6, 0x67, 0x48, 0xE9, 0x6A, 0xCB, 0xAC, 0x0D,
    0x8E, 0x2F, 0xD0, 0x71, 0xF2, 0x53, 0x34, 0x95, 0x16, 0xB7, 0x98, 0x39, 0xBA, 0x1B};

// The sensors wired here: a vario, cells, current and GPS, each with its value ID.
struct Sensor
{
    std::uint8_t physicalId;
    std::uint16_t valueId;
};
constexpr std::array<Sensor, 4> Sensors = {{{0x00, 0x0100}, {0xA1, 0x0300}, {0x22, 0x0200}, {0x83, 0x0800}}};

constexpr std::uint8_t Start = 0x7E;
constexpr std::uint8_t Escape = 0x7D;
constexpr std::uint8_t DataFrame = 0x10;
// Ten bits a byte with start and stop: 10000000 / 57600, cut to 173 µs.
constexpr std::int64_t ByteUs = 1000000 * 10 / SportSimulator::Baud;

void pushStuffed(std::vector<std::uint8_t> &out, std::uint8_t b)
{
    if (b == Start || b == Escape) {
        out.push_back(Escape);
        out.push_back(b ^ 0x20);
    } else {
        out.push_back(b);
    }
}

} // namespace

SportSimulator::SportSimulator(std::uint64_t seed) : m_random(seed) {}

void SportSimulator::runUntil(std::int64_t timeUs, UartResampler &line)
{
    while (m_nowUs < timeUs) {
        const std::uint8_t id = PhysicalIds[m_nextId];
        // A full round takes 28 * 12 ms = 336 ms, so each sensor is heard about three times a
        // second.
        m_nextId = (m_nextId + 1) % PhysicalIds.size();
        const std::uint8_t poll[] = {Start, id};
        line.drive(m_nowUs, poll, sizeof poll);
        // The reply begins 446 to 746 µs after the poll does. Fully stuffed it is 15 bytes, some
        // 2.6 ms, so it is over before the next poll.
        const std::vector<std::uint8_t> data = reply(id);
        // A sensor answers a little after its poll.
        if (!data.empty())
            line.drive(m_nowUs + 2 * ByteUs + m_random.between(100, 400), data.data(), data.size());
        m_nowUs += PollPeriodUs;
    }
}

std::vector<std::uint8_t> SportSimulator::reply(std::uint8_t physicalId)
{
    std::vector<std::uint8_t> out;
    for (const Sensor &s : Sensors) {
        if (s.physicalId != physicalId)
            continue;
        // All sensors share the counter, which grows by one per reply.
        const std::uint32_t value = std::uint32_t(m_random.between(0, 5000)) + m_counter++;
        const std::array<std::uint8_t, 7> frame = {DataFrame,
                                                   std::uint8_t(s.valueId),
                                                   std::uint8_t(s.valueId >> 8),
                                                   std::uint8_t(value),
                                                   std::uint8_t(value >> 8),
                                                   std::uint8_t(value >> 16),
                                                   std::uint8_t(value >> 24)};
        unsigned sum = 0;
        for (const std::uint8_t b : frame) {
            sum += b;
            // The carry is folded back in: 0xF0 + 0x20 = 0x110 becomes 0x11. The sum covers the
            // bytes before stuffing.
            sum = (sum + (sum >> 8)) & 0xFF;
            pushStuffed(out, b);
        }
        // The check byte brings the sum up to 0xFF; it can itself be 0x7E or 0x7D, so it is
        // stuffed too.
        pushStuffed(out, std::uint8_t(0xFF - sum));
    }
    return out;
}

} // namespace dtsim
