#pragma once

#include "FlightCarry.h"
#include "FoundFlight.h"
#include "base/SaturatingMs.h"
#include "decode/TelemetrySubscriber.h"

#include <optional>
#include <vector>

class FlightState;

// Finds the flights in one capture from the flight state it subscribes
// after. Where the sender reports arming, a flight runs from arming to
// disarming; otherwise from the first moment the model moves (FlightState's
// speed or height above the ground) until it has stood still for LandedMs.
// Heights are above the ground the flight took off from and distances from
// its first fix, both carried across a reconnect, since the flight state
// starts again with each connection.
class FlightFinder : public TelemetrySubscriber
{
public:
    static constexpr qint64 LandedMs = 15000;
    // What is judged from values' ages is judged again this often, not every frame.
    static constexpr qint64 RelookMs = 1000;

    FlightFinder(const FlightState &flight, qint64 startUtcMs);

    // Before the first frame: the previous capture's flight runs on here.
    void carryIn(const FlightCarry &carry);
    void hubFrame(const HubFrameSample &sample) override { look(sample.timeMs); }
    void linkFrame(const LinkFrameSample &sample) override { look(sample.timeMs); }
    void alarmRaised(const QString &name);
    // At the capture's end: a flight still under way is handed on, not closed.
    void finish();

    const std::vector<FoundFlight> &flights() const { return m_flights; }
    // The flight under way at the end, after finish().
    const std::optional<FlightCarry> &carryOut() const { return m_carryOut; }

private:
    void look(qint64 nowMs);
    bool armedNow(bool &known) const;
    bool movingNow(qint64 nowMs);
    bool judgeMoving(qint64 nowMs) const;
    void begin(qint64 nowMs);
    void end(qint64 atMs);
    void takeValues(qint64 nowMs);
    void takeSender(FoundFlight &f) const;
    void takeGround(qint64 nowMs);
    std::optional<double> heightNow(qint64 nowMs) const;
    qint64 utc(qint64 ms) const { return SaturatingMs::sum(m_startUtcMs, ms); }

    const FlightState &m_flight;
    qint64 m_startUtcMs;
    std::vector<FoundFlight> m_flights;
    std::optional<FlightCarry> m_current;
    std::optional<FlightCarry> m_carryOut;
    // Where the flight state's charge stood when this capture's part began.
    double m_mAhAtStart = 0;
    qint64 m_stillSinceUtcMs = 0;
    bool m_moving = false;
    qint64 m_nextMovingLookMs = 0;
    qint64 m_nextCellsLookMs = 0;
    // The ground of the next take-off: the capture's first values, or carried.
    std::optional<double> m_baroOrigin;
    std::optional<double> m_homeLatitude;
    std::optional<double> m_homeLongitude;
    std::optional<double> m_homeGpsAltitude;
};
