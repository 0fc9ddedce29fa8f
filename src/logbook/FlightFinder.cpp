/*
 * Turns the stream of telemetry frames into a list of flights. Each frame first offers its values
 * as ground references, then decides whether a flight begins, goes on or ends, and last folds its
 * values into the flight under way. Once arming is known it decides alone; until then movement
 * does. Closed flights are collected in m_flights, and one still open at the capture's end becomes
 * m_carryOut, so carryIn() belongs before the first frame and finish() after the last.
 */
#include "FlightFinder.h"

#include "flight/FlightState.h"
#include "flight/GeoPoint.h"
#include "flight/Sender.h"

#include <algorithm>
#include <cmath>

namespace {

using Measure = FlightState::Measure;

// A fresh, trusted value that came with this frame.
const Quantity *current(const FlightState &flight, Measure m, qint64 nowMs)
{
    // The time test leaves out values that came with earlier frames, so a frame folds in only what
    // it brought.
    const Quantity &q = flight.quantity(m);
    return q.hasValue() && q.timeMs() == nowMs && !q.isDoubtful() ? &q : nullptr;
}

template <typename T>
void raise(std::optional<T> &v, T x)
{
    v = v ? std::max(*v, x) : x;
}

template <typename T>
void lower(std::optional<T> &v, T x)
{
    v = v ? std::min(*v, x) : x;
}

// The cells as the sender counts them, else the sum over the lowest, else
// what the pack's voltage allows at a full cell's 4.35 V (a high-voltage
// LiPo's).
int cellsOf(const FlightState &flight, qint64 nowMs)
{
    if (flight.cellCount() > 0)
        return flight.cellCount();
    const Quantity &lowest = flight.quantity(Measure::LowestCell);
    const Quantity &sum = flight.quantity(Measure::CellSum);
    // The quotient need not be whole: 16.4 V over a lowest cell of 4.0 V is 4.1, so 4 cells. The
    // 2.5 V floor also keeps a zero out of the division.
    if (!lowest.isStale(nowMs) && !sum.isStale(nowMs) && lowest.value() > 2.5)
        return int(std::lround(sum.value() / lowest.value()));
    const Quantity &battery = flight.quantity(Measure::BatteryVoltage);
    // 16.0 V gives 3.68, so 4 cells; the same pack at 13.0 V gives 2.99, so 3. That is why
    // takeValues() keeps the largest count seen.
    if (!battery.isStale(nowMs) && !battery.isDoubtful() && battery.value() > 2.5)
        return int(std::ceil(battery.value() / 4.35));
    return 0;
}

} // namespace

FlightFinder::FlightFinder(const FlightState &flight, qint64 startUtcMs)
    : m_flight(flight), m_startUtcMs(startUtcMs)
{
}

void FlightFinder::carryIn(const FlightCarry &carry)
{
    m_current = carry;
    m_current->flight.pieces += 1;
    // The charge drawn earlier is in mAhBefore and the flight state counts anew, so this part
    // starts from zero.
    m_mAhAtStart = 0;
    // The values take a moment to come back after a reconnect.
    m_stillSinceUtcMs = std::max(carry.lastActiveUtcMs, m_startUtcMs);
    // With the old ground in place takeGround() takes no new one, so heights and distances still
    // refer to the original take-off.
    m_baroOrigin = carry.baroOriginM;
    m_homeLatitude = carry.homeLatitude;
    m_homeLongitude = carry.homeLongitude;
    m_homeGpsAltitude = carry.homeGpsAltitudeM;
}

void FlightFinder::alarmRaised(const QString &name)
{
    // An alarm raised outside a flight is dropped.
    if (m_current && !m_current->flight.alarms.contains(name))
        m_current->flight.alarms.append(name);
}

bool FlightFinder::armedNow(bool &known) const
{
    // No age is checked here: the last arming report counts for as long as the quantity holds a
    // value.
    const Quantity &armed = m_flight.quantity(Measure::Armed);
    known = armed.hasValue();
    return known && armed.value() >= 1;
}

void FlightFinder::look(qint64 nowMs)
{
    // Goes first so that the frame that begins a flight can also supply its ground.
    takeGround(nowMs);
    bool armingKnown = false;
    const bool armed = armedNow(armingKnown);
    if (armingKnown) {
        // The flight ends at the last armed frame, not at the one reporting the disarming. A
        // flight begun by movement comes under arming as soon as a report is there.
        if (armed && !m_current)
            begin(nowMs);
        else if (!armed && m_current)
            end(m_current->lastActiveUtcMs - m_startUtcMs);
        if (m_current) {
            m_current->flight.byArming = true;
            m_current->lastActiveUtcMs = utc(nowMs);
        }
    } else if (movingNow(nowMs)) {
        if (!m_current)
            begin(nowMs);
        m_current->lastActiveUtcMs = utc(nowMs);
        m_stillSinceUtcMs = utc(nowMs);
    } else if (m_current && !m_current->flight.byArming && utc(nowMs) - m_stillSinceUtcMs >= LandedMs) {
        // Ends at the last movement, not when the landing is judged: last moving at 60000 ms, it
        // is closed from 75000 ms on with its end at 60000. A carried flight marked byArming is
        // not closed by standing still.
        end(m_current->lastActiveUtcMs - m_startUtcMs);
    }
    if (m_current)
        takeValues(nowMs);
}

// Judged afresh when a speed or height comes, and at least once a second so
// that values no longer coming stop counting: the judgement asks each value
// its age, which costs more than the rest of a frame.
bool FlightFinder::movingNow(qint64 nowMs)
{
    const bool fresh = current(m_flight, Measure::GroundSpeed, nowMs) ||
                       current(m_flight, Measure::BaroAltitude, nowMs) ||
                       current(m_flight, Measure::GpsAltitude, nowMs);
    if (fresh || nowMs >= m_nextMovingLookMs) {
        m_moving = judgeMoving(nowMs);
        m_nextMovingLookMs = SaturatingMs::sum(nowMs, RelookMs);
    }
    return m_moving;
}

bool FlightFinder::judgeMoving(qint64 nowMs) const
{
    const Quantity &speed = m_flight.quantity(Measure::GroundSpeed);
    if (m_flight.gpsFixCurrent(nowMs) && !speed.isStale(nowMs) && !speed.isDoubtful() &&
        speed.value() >= FlightState::MovingKmh)
        return true;
    // Height alone is enough, so a model hovering on the spot still counts as moving.
    const std::optional<double> height = heightNow(nowMs);
    return height && *height >= FlightState::MovingHeightM;
}

// The barometer above the ground, else the GPS above home.
std::optional<double> FlightFinder::heightNow(qint64 nowMs) const
{
    const Quantity &baro = m_flight.quantity(Measure::BaroAltitude);
    if (m_baroOrigin && !baro.isStale(nowMs) && !baro.isDoubtful())
        return baro.value() - *m_baroOrigin;
    const Quantity &gps = m_flight.quantity(Measure::GpsAltitude);
    if (m_homeGpsAltitude && m_flight.gpsFixCurrent(nowMs) && !gps.isStale(nowMs) && !gps.isDoubtful())
        return gps.value() - *m_homeGpsAltitude;
    return std::nullopt;
}

void FlightFinder::takeGround(qint64 nowMs)
{
    // Each reference is set once and then held until end() clears it; a later value would shift
    // heights in mid-flight.
    if (!m_baroOrigin) {
        if (const Quantity *baro = current(m_flight, Measure::BaroAltitude, nowMs))
            m_baroOrigin = baro->value();
    }
    if (!m_homeLatitude && m_flight.latitude().timeMs() == nowMs && m_flight.gpsFixCurrent(nowMs)) {
        m_homeLatitude = m_flight.latitude().value();
        m_homeLongitude = m_flight.longitude().value();
    }
    if (m_homeLatitude && !m_homeGpsAltitude) {
        if (const Quantity *gps = current(m_flight, Measure::GpsAltitude, nowMs); gps && m_flight.gpsFixCurrent(nowMs))
            m_homeGpsAltitude = gps->value();
    }
}

void FlightFinder::begin(qint64 nowMs)
{
    FlightCarry c;
    c.flight.startMs = nowMs;
    c.flight.startUtcMs = utc(nowMs);
    c.lastActiveUtcMs = utc(nowMs);
    m_stillSinceUtcMs = utc(nowMs);
    m_current = c;
    // Due at once, so takeValues() looks up the sender and cells in this same frame.
    m_nextCellsLookMs = nowMs;
    m_mAhAtStart = m_flight.consumedMah();
}

void FlightFinder::end(qint64 atMs)
{
    takeSender(m_current->flight);
    FoundFlight f = m_current->flight;
    // A carried flight may have been last active before this capture began: 40 s before gives
    // -40000, stored as 0, while endUtcMs keeps the real moment.
    f.endMs = std::max<qint64>(atMs, 0);
    f.endUtcMs = utc(atMs);
    // With 300 mAh from earlier captures and the counter gone from 0 to 850 here, the flight comes
    // to 1150.
    f.mAh = m_current->mAhBefore + m_flight.consumedMah() - m_mAhAtStart;
    m_flights.push_back(f);
    m_current.reset();
    // Landed or disarmed: the next take-off's ground is here, whatever the
    // capture's first values were (it may have begun in the air).
    m_baroOrigin.reset();
    m_homeLatitude.reset();
    m_homeLongitude.reset();
    m_homeGpsAltitude.reset();
}

void FlightFinder::takeValues(qint64 nowMs)
{
    FoundFlight &f = m_current->flight;
    if (nowMs >= m_nextCellsLookMs) {
        takeSender(f);
        f.cellCount = std::max(f.cellCount, cellsOf(m_flight, nowMs));
        m_nextCellsLookMs = SaturatingMs::sum(nowMs, RelookMs);
    }
    // Without a new altitude the height cannot have grown, so heightNow() is not asked.
    if (current(m_flight, Measure::BaroAltitude, nowMs) || current(m_flight, Measure::GpsAltitude, nowMs)) {
        if (const std::optional<double> h = heightNow(nowMs))
            raise(f.maxHeightM, *h);
    }
    if (const Quantity *speed = current(m_flight, Measure::GroundSpeed, nowMs))
        raise(f.topSpeedKmh, speed->value());
    if (m_homeLatitude && m_flight.latitude().timeMs() == nowMs && m_flight.gpsFixCurrent(nowMs)) {
        const GeoPoint home(*m_homeLatitude, *m_homeLongitude);
        raise(f.maxDistanceM, home.distanceTo(*m_flight.position()));
    }
    if (const Quantity *rssi = current(m_flight, Measure::UplinkRssi, nowMs))
        lower(f.minRssi, int(rssi->value()));
    if (const Quantity *rssi = current(m_flight, Measure::DownlinkRssi, nowMs))
        lower(f.minTxRssi, int(rssi->value()));
    if (const Quantity *cell = current(m_flight, Measure::LowestCell, nowMs))
        lower(f.minCellV, cell->value());
}

// Recognised on the way: the last one holds.
void FlightFinder::takeSender(FoundFlight &f) const
{
    const QLatin1String key(SenderNames::key(m_flight.sender().sender()));
    if (f.sender != key)
        f.sender = key;
}

void FlightFinder::finish()
{
    if (!m_current)
        return;
    takeSender(m_current->flight);
    FlightCarry carry = *m_current;
    carry.flight.endUtcMs = carry.lastActiveUtcMs;
    carry.flight.endMs = carry.lastActiveUtcMs - m_startUtcMs;
    // This part's charge joins the earlier ones, so the next capture adds only its own.
    carry.mAhBefore += m_flight.consumedMah() - m_mAhAtStart;
    carry.flight.mAh = carry.mAhBefore;
    // The ground may have been found only in this capture, so it is copied back into the carry.
    carry.baroOriginM = m_baroOrigin;
    carry.homeLatitude = m_homeLatitude;
    carry.homeLongitude = m_homeLongitude;
    carry.homeGpsAltitudeM = m_homeGpsAltitude;
    m_carryOut = carry;
    m_current.reset();
}
