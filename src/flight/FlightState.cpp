/*
 * Turns hub and link frames into the model's present values, its home and its flight times. A hub
 * frame first goes to the sender recognition, then to the pairing of whole and part words, and
 * then either to the sender's own reading or to takeSingle. The cell reading and the time-left
 * estimate come last, since they look at what the frame changed. The first good GPS fix sets home
 * if there is none, and height or speed beyond a threshold marks movement, on which inFlight and
 * the summary rest.
 */
#include "FlightState.h"

#include "QuantityCatalog.h"
#include "base/SaturatingMs.h"
#include "decode/HubDataId.h"

#include <cmath>
#include <cstdlib>

namespace {

// A VFAS value at or above this carries hundredths of a volt plus it.
constexpr int VfasHundredthsOffset = 2000;

using Part = GpsFixAssembler::Part;
using Measure = FlightState::Measure;

// A whole part and its hundredths (or tenths) as one number. Senders cut
// both toward zero, so the part of a negative value may come signed or not;
// a positive whole with a negative part makes no sense and is refused.
std::optional<double> decimal(const TwoPartPairing::Pair &p, int partsPerUnit)
{
    if (!p.hasPart)
        return p.whole;
    // A part as large as a whole unit, such as 100 hundredths, cannot be a fraction, so the pair
    // is refused rather than carried over.
    if (std::abs(p.part) >= partsPerUnit || (p.whole > 0 && p.part < 0))
        return std::nullopt;
    // The sign goes back on last: −3 with 25 or −25 gives −3.25, and 0 with −25 gives −0.25.
    const double magnitude = std::abs(p.whole) + double(std::abs(p.part)) / partsPerUnit;
    return p.whole < 0 || p.part < 0 ? -magnitude : magnitude;
}

} // namespace

FlightState::FlightState()
    : m_cells(QuantityCatalog::entry(Measure::LowestCell).stale, QuantityCatalog::entry(Measure::CellSum).stale),
      m_cellReading(QuantityCatalog::entry(Measure::LowestCell).stale, QuantityCatalog::entry(Measure::CellSum).stale)
{
    // The same index picks the catalog entry and the Measure, so both must keep one order.
    for (std::size_t i = 0; i < m_quantities.size(); ++i)
        m_quantities[i] = Quantity(QuantityCatalog::Entries[i].stale, QuantityCatalog::plausible(Measure(i)));
    // The coordinates get a stale rule and no plausible range here; takeCoordinate checks their
    // limits before they count toward a fix.
    m_latitude = Quantity(QuantityCatalog::entry(Measure::Latitude).stale);
    m_longitude = Quantity(QuantityCatalog::entry(Measure::Longitude).stale);
}

const Quantity &FlightState::besideQuantity(Measure m) const
{
    // Serves the measures kept outside m_quantities. For the cells a sender's own values win, and
    // a null pointer from it means that CellReading answers.
    switch (m) {
    case Measure::Latitude:
        return m_latitude;
    case Measure::Longitude:
        return m_longitude;
    case Measure::LowestCell:
    case Measure::CellSum:
        if (const Quantity *average = m_sender.cells(m))
            return *average;
        return m == Measure::LowestCell ? m_cellReading.lowest() : m_cellReading.sum();
    default:
        return m_sender.quantity(m);
    }
}

void FlightState::hubFrame(const HubFrameSample &sample)
{
    // Recognition comes before the frame is stored, so this very frame is already read the new
    // way. Values taken under the earlier reading are cleared first, or they would stand beside
    // the new ones.
    if (m_sender.recognise(sample)) {
        // What came before was read as another sender's.
        m_cells.reset();
        m_dateTime.reset();
        for (std::size_t i = 0; i < m_quantities.size(); ++i) {
            if (m_sender.rereads().contains(Measure(i)))
                m_quantities[i].reset();
        }
    }
    // Replaced by each frame; feedTimeLeft uses it to see whether this frame could carry a
    // current.
    m_frameQuantities = QuantityCatalog::carriedBy(sample.dataId);
    // The pair is taken before takeOwn is called, so the voltage and the movement handed to it
    // already include this frame.
    if (const std::optional<TwoPartPairing::Pair> pair =
            m_pairing.feed(sample.dataId, sample.value, sample.timeMs))
        takePair(*pair);
    // Having moved once is not enough: the last movement must lie within FlyingWithinMs.
    const bool flying = m_firstMovingMs && SaturatingMs::between(m_lastMovingMs, sample.timeMs) <= FlyingWithinMs;
    // A frame the sender claims as its own must not reach takeSingle, which would read the same
    // word by the common rules. Claiming it may also show that an earlier value was misread, and
    // that quantity is then emptied.
    if (!m_sender.takeOwn(sample, {q(Measure::BatteryVoltage), q(Measure::Current), flying}))
        takeSingle(sample.dataId, sample.value, sample.timeMs);
    else if (const std::optional<Measure> misread = m_sender.takeMisread())
        q(*misread).reset();
    // Needs the frame's cells and voltage already stored, as it finds new ones by their time
    // stamps. feedTimeLeft follows because it reads the lowest cell chosen here.
    m_cellReading.frameTaken(m_cells, q(Measure::BatteryVoltage), sample.timeMs);
    feedTimeLeft(sample.timeMs);
}

void FlightState::feedTimeLeft(qint64 timeMs)
{
    // The time stamp alone would not do: another frame in the same millisecond would feed the same
    // charge twice.
    if (m_frameQuantities.contains(Measure::Current) && q(Measure::Current).timeMs() == timeMs)
        m_timeLeft.takeCharge(consumedMah(), timeMs);
    const Quantity &lowest = m_cellReading.lowest();
    // An equal time means the cell was refreshed just now. Doubtful cells stay out of the
    // estimate, and the last argument tells it whether the model has moved yet.
    if (lowest.hasValue() && lowest.timeMs() == timeMs && !lowest.isDoubtful())
        m_timeLeft.takeCell(lowest.value(), timeMs, m_firstMovingMs.has_value());
}

std::optional<TimeLeft> FlightState::timeLeft(qint64 nowMs) const
{
    std::optional<TimeLeft> t = m_timeLeft.estimate();
    if (!t)
        return t;
    // The estimate is as good as the reading it rests on, so it takes its staleness and doubt from
    // the current or from the lowest cell.
    const Quantity &source =
        t->basis == TimeLeft::Basis::Charge ? quantity(Measure::Current) : m_cellReading.lowest();
    t->stale = source.isStale(nowMs);
    t->doubtful = source.isDoubtful();
    return t;
}

void FlightState::takePair(const TwoPartPairing::Pair &p)
{
    switch (p.wholeId) {
    case HubDataId::GpsAltitudeWhole:
        if (const auto v = decimal(p, 100))
            takeGpsAltitude(*v, p.timeMs);
        break;
    case HubDataId::BaroAltitudeWhole:
        // The sender may send tenths or hundredths, judged from the part. The 100 for a lone whole
        // has no effect, as decimal returns before using it.
        if (const auto v = decimal(p, p.hasPart ? m_sender.altitudePartsPerUnit(p.part) : 100))
            takeBaro(*v, p.timeMs);
        break;
    case HubDataId::GpsSpeedWhole:
        // Where the sender's part word is noise the whole stands alone. The unit factor comes
        // after the two parts are joined, so it scales both.
        if (const auto v = m_sender.speedPartIsNoise() ? std::optional<double>(p.whole) : decimal(p, 100))
            takeGroundSpeed(*v * m_sender.kmhPerSpeedUnit(), p.timeMs);
        break;
    case HubDataId::LongitudeWhole:
        takeCoordinate(Part::Longitude, p.whole, p.part, 180, p.timeMs);
        break;
    case HubDataId::LatitudeWhole:
        takeCoordinate(Part::Latitude, p.whole, p.part, 90, p.timeMs);
        break;
    case HubDataId::CourseWhole:
        if (const auto v = decimal(p, 100))
            takeCourse(*v, p.timeMs);
        break;
    case HubDataId::DayMonth:
        m_dateTime.setDate(p.whole, p.part, p.timeMs);
        break;
    case HubDataId::HourMinute:
        // A sender may use these words for its uptime; when takeUptime claims them the clock must
        // not be set from them.
        if (!m_sender.takeUptime(p.whole, p.part, p.timeMs))
            m_dateTime.setTime(p.whole, p.part, p.timeMs);
        break;
    case HubDataId::FasVoltageWhole:
        // Betaflight rounds the tenths up to 10.
        if (p.whole >= 0 && p.part >= 0 && p.part <= 10)
            q(Measure::BatteryVoltage).update(m_sender.fasVolts(p.whole, p.part), p.timeMs);
        break;
    }
}

void FlightState::takeSingle(int id, qint16 value, qint64 timeMs)
{
    switch (id) {
    case HubDataId::Temperature1:
        q(Measure::Temperature1).update(value, timeMs);
        break;
    case HubDataId::Rpm:
        // The word is unsigned here: a speed of 40000 arrives as −25536 in the qint16 and would
        // turn negative without the cast.
        q(Measure::Rpm).update(m_sender.rpm(quint16(value), m_rpmMultiplier), timeMs);
        break;
    case HubDataId::Fuel:
        // Values outside 0–100 are dropped, so the last good one stays and grows stale.
        if (value >= 0 && value <= 100)
            q(Measure::Fuel).update(value, timeMs);
        break;
    case HubDataId::Temperature2:
        q(Measure::Temperature2).update(value, timeMs);
        break;
    case HubDataId::CellVolts:
        m_cells.update(value, timeMs);
        break;
    case HubDataId::EastWest:
        takeHemisphere(Part::EastWest, value, 'E', 'W', timeMs);
        break;
    case HubDataId::NorthSouth:
        takeHemisphere(Part::NorthSouth, value, 'N', 'S', timeMs);
        break;
    case HubDataId::AccelX:
    case HubDataId::AccelY:
    case HubDataId::AccelZ:
        // The three axis ids and the three Measures must each be consecutive and in the same
        // order, as the id's offset picks the axis. A word of 1000 becomes 1.0.
        q(Measure(int(Measure::AccelX) + id - HubDataId::AccelX)).update(value / 1000.0, timeMs);
        break;
    case HubDataId::Current:
        takeCurrent(value / 10.0, timeMs);
        break;
    case HubDataId::VerticalSpeed:
        q(Measure::VerticalSpeed).update(value / 100.0, timeMs);
        break;
    case HubDataId::Vfas:
        // 3260 becomes 12.60 V by the offset form, and 126 becomes 12.6 V as tenths. Negative
        // words are dropped.
        if (value >= VfasHundredthsOffset)
            q(Measure::BatteryVoltage).update((value - VfasHundredthsOffset) / 100.0, timeMs);
        else if (value >= 0)
            q(Measure::BatteryVoltage).update(value / 10.0, timeMs);
        break;
    }
}

void FlightState::takeBaro(double metres, qint64 timeMs)
{
    q(Measure::BaroAltitude).update(metres, timeMs);
    // The first reading since a reset is the zero of the relative altitude: after 152 m, a reading
    // of 160 m is 8 m up.
    if (!m_baroOrigin)
        m_baroOrigin = metres;
    const double relative = metres - *m_baroOrigin;
    q(Measure::RelativeAltitude).update(relative, timeMs);
    // A doubtful height must not mark movement, or one bad frame on the ground would start the
    // flight.
    if (relative >= MovingHeightM && !q(Measure::RelativeAltitude).isDoubtful())
        moving(timeMs);
}

void FlightState::takeGpsAltitude(double metres, qint64 timeMs)
{
    // An altitude without a current fix is dropped, so it can become neither a value nor the home
    // altitude.
    if (!gpsFixCurrent(timeMs))
        return;
    q(Measure::GpsAltitude).update(metres, timeMs);
    // Home is set by a position, which may come before any altitude; the first altitude after it
    // completes the home.
    if (m_home && !m_homeAltitude)
        m_homeAltitude = metres;
    if (m_homeAltitude)
        q(Measure::AltitudeAboveHome).update(metres - *m_homeAltitude, timeMs);
}

void FlightState::takeGroundSpeed(double kmh, qint64 timeMs)
{
    if (!gpsFixCurrent(timeMs) || kmh < 0)
        return;
    q(Measure::GroundSpeed).update(kmh, timeMs);
    // The same rule as for height: a doubtful speed does not start or prolong the flight.
    if (kmh >= MovingKmh && !q(Measure::GroundSpeed).isDoubtful())
        moving(timeMs);
}

void FlightState::takeCourse(double degrees, qint64 timeMs)
{
    // 360 is stored as 0, so north has one value and the course stays below 360.
    if (gpsFixCurrent(timeMs) && degrees >= 0 && degrees <= 360)
        q(Measure::Course).update(degrees == 360 ? 0 : degrees, timeMs);
}

void FlightState::takeCurrent(double amps, qint64 timeMs)
{
    // An implausible reading does not reach the integrator, so the current before it holds until
    // the next plausible one, or adds nothing if that gap exceeds the limit.
    Quantity &current = q(Measure::Current);
    // A doubtful current would be drawn from the pack for as long as it stands.
    if (current.plausible().check(amps) == Doubt::None)
        m_charge.sample(amps, timeMs, current.staleAfterMs());
    current.update(amps, timeMs);
}

// ddmm.mmmm (dddmm.mmmm for longitude): the whole word holds degrees and
// whole minutes, the part word ten-thousandths of a minute.
void FlightState::takeCoordinate(Part part, qint16 whole, qint16 tenThousandths, double maxDegrees,
                                 qint64 timeMs)
{
    // Whole 1230 with part 5000 is 12 degrees and 30.5 minutes, or 12.50833 degrees.
    const double minutes = whole % 100 + tenThousandths / 10000.0;
    const double degrees = whole / 100 + minutes / 60;
    // Negative words are refused since the sign comes from the hemisphere frame. The invalid part
    // is still handed on, marked so, for the assembler to act on.
    const bool valid =
        whole >= 0 && tenThousandths >= 0 && tenThousandths <= 9999 && minutes < 60 && degrees <= maxDegrees;
    takeGpsResult(m_gps.add(part, degrees, valid, timeMs), timeMs);
}

void FlightState::takeHemisphere(Part part, qint16 value, char positive, char negative, qint64 timeMs)
{
    const bool valid = value == positive || value == negative;
    // An unknown letter goes in as +1 but marked invalid, so the sign carries no meaning then.
    takeGpsResult(m_gps.add(part, value == negative ? -1 : 1, valid, timeMs), timeMs);
}

void FlightState::takeGpsResult(GpsFixAssembler::Result result, qint64 timeMs)
{
    // A placeholder position is turned into no fix before anything is stored; otherwise it could
    // become home and spoil the distances.
    if (result == GpsFixAssembler::Result::Fix &&
        SenderConventions::isPlaceholderPosition(m_gps.latitude(), m_gps.longitude()))
        result = GpsFixAssembler::Result::NoFix;
    // A result that is neither Fix nor NoFix leaves the fix flag and the position as they are.
    if (result == GpsFixAssembler::Result::NoFix)
        m_gpsFix = false;
    if (result != GpsFixAssembler::Result::Fix)
        return;
    m_gpsFix = true;
    m_latitude.update(m_gps.latitude(), timeMs);
    m_longitude.update(m_gps.longitude(), timeMs);
    // Home is taken once, so later fixes, or a fix after restoreHome set a point, do not move it.
    if (!m_home)
        m_home = GeoPoint(m_gps.latitude(), m_gps.longitude());
    updateHomeDistance(timeMs);
}

void FlightState::updateHomeDistance(qint64 timeMs)
{
    // Needs a home and a position, and checks neither: each caller makes sure of both first.
    const GeoPoint here(m_latitude.value(), m_longitude.value());
    q(Measure::DistanceToHome).update(m_home->distanceTo(here), timeMs);
    q(Measure::BearingFromHome).update(m_home->bearingTo(here), timeMs);
}

void FlightState::moving(qint64 timeMs)
{
    // The first time is kept and the last moves on; the summary's flight time is the span between
    // them.
    if (!m_firstMovingMs)
        m_firstMovingMs = timeMs;
    m_lastMovingMs = timeMs;
}

void FlightState::linkFrame(const LinkFrameSample &sample)
{
    static constexpr QuantitySet LinkQuantities{Measure::A1, Measure::A2, Measure::UplinkRssi,
                                                Measure::DownlinkRssi};
    // Replaces the set left by the last frame of either kind, so it describes the latest frame
    // alone.
    m_frameQuantities = LinkQuantities;
    q(Measure::A1).update(sample.a1, sample.timeMs);
    q(Measure::A2).update(sample.a2, sample.timeMs);
    q(Measure::UplinkRssi).update(sample.uplinkRssi, sample.timeMs);
    q(Measure::DownlinkRssi).update(sample.downlinkRssi, sample.timeMs);
    m_linkRate.add(sample.timeMs);
}

void FlightState::reset()
{
    // The settings are copied out because the assignment below returns every member to its start,
    // home, charge and flight times included. A new setting that should outlive a reset needs the
    // same two steps.
    const double a1Ratio = m_a1Ratio;
    const double a2Ratio = m_a2Ratio;
    const double rpmMultiplier = m_rpmMultiplier;
    const BatteryPack pack = m_cellReading.pack();
    const Sender sender = m_sender.choice();
    const TimeLeftEstimator timeLeft = m_timeLeft;
    *this = FlightState();
    m_cellReading.setPack(pack);
    m_sender.setChoice(sender);
    m_a1Ratio = a1Ratio;
    m_a2Ratio = a2Ratio;
    m_rpmMultiplier = rpmMultiplier;
    // Its pack settings stay, its histories go.
    m_timeLeft = timeLeft;
    m_timeLeft.reset();
}

void FlightState::setSender(Sender choice)
{
    // Must come before the reset, which reads the choice back and carries it over.
    m_sender.setChoice(choice);
    reset();
}

std::optional<GeoPoint> FlightState::position() const
{
    // Testing the latitude is enough: takeGpsResult updates both coordinates together.
    if (!m_latitude.hasValue())
        return std::nullopt;
    return GeoPoint(m_latitude.value(), m_longitude.value());
}

QString FlightState::positionText() const
{
    const std::optional<GeoPoint> p = position();
    return p ? p->text() : QString();
}

void FlightState::setHomeToCurrent()
{
    if (!m_latitude.hasValue())
        return;
    m_home = position();
    const Quantity &altitude = quantity(Measure::GpsAltitude);
    // Without an altitude yet the old home's height must go too; takeGpsAltitude then fills in the
    // next one received under a fix.
    m_homeAltitude = altitude.hasValue() ? std::optional<double>(altitude.value()) : std::nullopt;
    // The model is at its new home now, not where the last altitude frame put it.
    if (m_homeAltitude)
        q(Measure::AltitudeAboveHome).update(0, altitude.timeMs());
    // The time of the last fix is kept, so the new distance does not look fresher than the
    // position behind it.
    updateHomeDistance(m_latitude.timeMs());
}

void FlightState::restoreHome(const HomeMark &mark)
{
    m_home = mark.point;
    m_homeAltitude = mark.altitude;
    const Quantity &altitude = quantity(Measure::GpsAltitude);
    // Values already received are worked out again from the restored home, under their own times,
    // instead of waiting for the next frame.
    if (m_homeAltitude && altitude.hasValue())
        q(Measure::AltitudeAboveHome).update(altitude.value() - *m_homeAltitude, altitude.timeMs());
    if (m_home && m_latitude.hasValue())
        updateHomeDistance(m_latitude.timeMs());
}

bool FlightState::inFlight(qint64 nowMs) const
{
    // Standing still does not end the flight; losing the link does, and it resumes when the link
    // is back.
    return m_firstMovingMs.has_value() && !linkLost(nowMs);
}

std::optional<double> FlightState::a1Volts() const
{
    const Quantity &a1 = quantity(Measure::A1);
    // The ratio is applied on reading, so a changed ratio holds at once for the step already
    // stored.
    return a1.hasValue() ? std::optional<double>(a1.value() * AnalogVoltsPerStep * m_a1Ratio) : std::nullopt;
}

std::optional<double> FlightState::a2Volts() const
{
    const Quantity &a2 = quantity(Measure::A2);
    return a2.hasValue() ? std::optional<double>(a2.value() * AnalogVoltsPerStep * m_a2Ratio) : std::nullopt;
}

bool FlightState::linkLost(qint64 nowMs) const
{
    const Quantity &rssi = quantity(Measure::UplinkRssi);
    // Before the first link frame the link counts as lost. Hub frames do not keep it alive, as the
    // uplink RSSI comes from linkFrame.
    return !rssi.hasValue() || SaturatingMs::between(rssi.timeMs(), nowMs) > LinkLostMs;
}

FlightSummary FlightState::summary() const
{
    // Doubtful values count toward neither.
    const auto highest = [](const Quantity &v) {
        return v.hasTrusted() ? std::optional<double>(v.max()) : std::nullopt;
    };
    const auto lowest = [](const Quantity &v) {
        return v.hasTrusted() ? std::optional<int>(int(v.min())) : std::nullopt;
    };

    FlightSummary s;
    // Counted to the last movement, so time spent standing after landing adds nothing. With no
    // movement the field keeps its default.
    if (m_firstMovingMs)
        s.flightTimeMs = SaturatingMs::between(*m_firstMovingMs, m_lastMovingMs);
    const Quantity &relative = quantity(Measure::RelativeAltitude);
    // The barometer's height is preferred, and GPS height above home stands in when it has no
    // trusted value; the two maxima are not mixed.
    s.maxAltitudeM = highest(relative.hasTrusted() ? relative : quantity(Measure::AltitudeAboveHome));
    s.maxDistanceM = highest(quantity(Measure::DistanceToHome));
    s.maxSpeedKmh = highest(quantity(Measure::GroundSpeed));
    s.lowestUplinkRssi = lowest(quantity(Measure::UplinkRssi));
    s.lowestDownlinkRssi = lowest(quantity(Measure::DownlinkRssi));
    // The helper above cuts to whole numbers, which suits RSSI but would lose a cell's fraction.
    if (m_cellReading.lowest().hasTrusted())
        s.lowestCellV = m_cellReading.lowest().min();
    s.chargeMah = consumedMah();
    return s;
}

qint64 FlightState::doubtfulValues() const
{
    qint64 n = m_latitude.doubtfulCount() + m_longitude.doubtfulCount() + m_cellReading.lowest().doubtfulCount();
    for (const Quantity &quantity : m_quantities)
        n += quantity.doubtfulCount();
    // Runs over all slots, not count(), because cells are stored under a count that may still be
    // relearned.
    for (int i = 0; i < CellVoltages::MaxCells; ++i)
        n += m_cells.cell(i).doubtfulCount();
    return n;
}
