#pragma once

#include "BatteryPack.h"
#include "CellReading.h"
#include "CellVoltages.h"
#include "ChargeIntegrator.h"
#include "FlightSummary.h"
#include "GeoPoint.h"
#include "GpsDateTime.h"
#include "GpsFixAssembler.h"
#include "Quantity.h"
#include "QuantityId.h"
#include "QuantitySet.h"
#include "RateCounter.h"
#include "SenderConventions.h"
#include "TimeLeftEstimator.h"
#include "TwoPartPairing.h"
#include "decode/TelemetrySubscriber.h"

#include <array>
#include <optional>

// The model's flight as the telemetry tells it, in pilot units: every hub
// quantity with its range, age and usual period, the cells, the GPS
// position and home, the link, and the flight's summary. It runs on every
// frame, so it keeps fixed storage and allocates nothing per frame. Scales
// and rules are those of the FrSky sensor hub protocol and the encoders
// that speak it (see README).
class FlightState : public TelemetrySubscriber
{
public:
    using Measure = QuantityId;

    // A1/A2: 8 bits over the receiver's 3.3 V input range.
    static constexpr double AnalogVoltsPerStep = 3.3 / 255;
    static constexpr qint64 LinkLostMs = 1500;
    // The model moves when this fast or this high above its start.
    static constexpr double MovingKmh = 10;
    static constexpr double MovingHeightM = 5;
    // The model still flies this long after it last moved so.
    static constexpr qint64 FlyingWithinMs = 2000;

    FlightState();

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;
    // A new connection: every value, range and the home go; settings stay.
    void reset();

    const Quantity &quantity(Measure m) const
    {
        return m < FirstBeside ? m_quantities[std::size_t(m)] : besideQuantity(m);
    }
    // The quantities the last frame carried a part of, whether or not it
    // completed or changed them: a hub frame's by its data ID, a link frame's
    // four.
    QuantitySet frameQuantities() const { return m_frameQuantities; }
    // The cells as the frames give them; quantity(LowestCell) and
    // quantity(CellSum) are the ones to show, from the better source.
    const CellVoltages &cells() const { return m_cells; }
    const CellReading &cellReading() const { return m_cellReading; }
    int cellCount() const { return m_cellReading.count(m_cells); }
    void setBatteryPack(const BatteryPack &pack)
    {
        m_cellReading.setPack(pack);
        m_timeLeft.setChemistry(pack.chemistry);
    }
    // For the time left: 0 mAh when not known.
    void setPackCapacity(double capacityMah, double reservePercent)
    {
        m_timeLeft.setCapacity(capacityMah, reservePercent);
    }
    // How many doubtful values came over the connection.
    qint64 doubtfulValues() const;
    double consumedMah() const { return m_charge.milliampHours(); }
    // The flight time left to the pack's reserve, marked stale or doubtful
    // as the value it came from is at `nowMs`.
    std::optional<TimeLeft> timeLeft(qint64 nowMs) const;
    const GpsDateTime &gpsDateTime() const { return m_dateTime; }

    // The last position of the connection, kept when the fix or link is lost;
    // its time and age are those of latitude().
    std::optional<GeoPoint> position() const;
    QString positionText() const;
    const Quantity &latitude() const { return m_latitude; }
    const Quantity &longitude() const { return m_longitude; }
    // The latest GPS update had a fix. GPS altitude, ground speed and course
    // count only while it is current: a receiver without a fix, or one no
    // longer heard, sends zeros or stale values.
    bool gpsHasFix() const { return m_gpsFix; }
    bool gpsFixCurrent(qint64 nowMs) const { return m_gpsFix && !m_latitude.isStale(nowMs); }
    // The connection's first fix, unless moved by setHomeToCurrent().
    std::optional<GeoPoint> home() const { return m_home; }
    void setHomeToCurrent();
    // Home as it stands, to be put back after setHomeToCurrent().
    struct HomeMark
    {
        std::optional<GeoPoint> point;
        std::optional<double> altitude;
    };
    HomeMark homeMark() const { return {m_home, m_homeAltitude}; }
    void restoreHome(const HomeMark &mark);
    // The model has moved on this connection and its link is still there.
    bool inFlight(qint64 nowMs) const;

    // Volts = raw × 3.3 / 255 × ratio, the ratio of the user's divider.
    void setA1Ratio(double ratio) { m_a1Ratio = ratio; }
    void setA2Ratio(double ratio) { m_a2Ratio = ratio; }
    std::optional<double> a1Volts() const;
    std::optional<double> a2Volts() const;
    // The hub sends revolutions per second: 60 by the protocol; a sensor
    // counting several pulses a turn needs 60 / pulses.
    void setRpmMultiplier(double multiplier) { m_rpmMultiplier = multiplier; }
    // Whose conventions the hub frames follow; Auto recognises the sender. A
    // new choice starts the connection's values again.
    void setSender(Sender choice);
    const SenderConventions &sender() const { return m_sender; }
    int linkFramesPerSecond(qint64 nowMs) const { return m_linkRate.perSecond(nowMs); }
    bool linkLost(qint64 nowMs) const;

    // Flight time runs from the first moment the model moves to the last, one
    // span a connection; the highest altitude is barometric above the start,
    // or GPS above home without a barometer.
    FlightSummary summary() const;
    QString summaryText() const { return summary().text(); }

private:
    // From here on the quantities are kept beside the array: position, cells.
    static constexpr Measure FirstBeside = Measure::Latitude;

    const Quantity &besideQuantity(Measure m) const;
    Quantity &q(Measure m) { return m_quantities[std::size_t(m)]; }
    void takePair(const TwoPartPairing::Pair &p);
    void takeSingle(int id, qint16 value, qint64 timeMs);
    void takeBaro(double metres, qint64 timeMs);
    void takeGpsAltitude(double metres, qint64 timeMs);
    void takeGroundSpeed(double kmh, qint64 timeMs);
    void takeCourse(double degrees, qint64 timeMs);
    void takeCurrent(double amps, qint64 timeMs);
    void takeCoordinate(GpsFixAssembler::Part part, qint16 whole, qint16 tenThousandths, double maxDegrees,
                        qint64 timeMs);
    void takeHemisphere(GpsFixAssembler::Part part, qint16 value, char positive, char negative,
                        qint64 timeMs);
    void takeGpsResult(GpsFixAssembler::Result result, qint64 timeMs);
    void updateHomeDistance(qint64 timeMs);
    void moving(qint64 timeMs);
    void feedTimeLeft(qint64 timeMs);

    std::array<Quantity, std::size_t(FirstBeside)> m_quantities;
    CellVoltages m_cells;
    CellReading m_cellReading;
    TwoPartPairing m_pairing;
    GpsFixAssembler m_gps;
    GpsDateTime m_dateTime;
    ChargeIntegrator m_charge;
    TimeLeftEstimator m_timeLeft;
    RateCounter m_linkRate;
    Quantity m_latitude;
    Quantity m_longitude;
    std::optional<GeoPoint> m_home;
    std::optional<double> m_homeAltitude;
    std::optional<double> m_baroOrigin;
    std::optional<qint64> m_firstMovingMs;
    qint64 m_lastMovingMs = 0;
    QuantitySet m_frameQuantities;
    SenderConventions m_sender;
    bool m_gpsFix = false;
    double m_a1Ratio = 1.0;
    double m_a2Ratio = 1.0;
    double m_rpmMultiplier = 60;
};
