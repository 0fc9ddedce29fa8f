#include "SenderConventions.h"

#include "QuantityCatalog.h"
#include "decode/HubDataId.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Q = QuantityId;

constexpr double KmhPerKnot = 1.852;
constexpr double KmhPerMetrePerSecond = 3.6;
// The FAS sends the pack voltage times 110/210 (its divider), tenths after the point.
constexpr double FasScale = 210.0 / 110.0;
constexpr double CellVoltsPerStep = 1.0 / 500;
// Betaflight's satellites stay below this, its PDOP × 100 above.
constexpr int BetaflightPdopAbove = 300;
// Without ESC telemetry Betaflight's armed 0x03 is the throttle command,
// 1000-2000, over 5 (0 at low throttle with motor stop).
constexpr int ThrottleWordMin = 1000 / 5;
constexpr int ThrottleWordMax = 2000 / 5;
// Flying words all in that band, this many in a row, show the throttle:
// spinning props that lift a model turn faster than 4000 rpm.
constexpr int ThrottleBandWordsInFlight = 10;
// Below this a model turns no motor.
constexpr double IdleAmps = 2;
// iNav's 0x03 when armed is the throttle percent over 5.
constexpr int INavThrottlePercentPerWord = 5;

bool inThrottleBand(int word)
{
    return word == 0 || (word >= ThrottleWordMin && word <= ThrottleWordMax);
}

int cellIndex(qint16 word)
{
    return (word & 0xF0) >> 4;
}

int cellSteps(qint16 word)
{
    return ((word & 0x0F) << 8) | ((word >> 8) & 0xFF);
}

} // namespace

SenderConventions::SenderConventions()
{
    for (int i = 0; i < OwnCount; ++i)
        m_own[std::size_t(i)] = Quantity(QuantityCatalog::entry(QuantityId(int(First) + i)).stale);
    m_averageCell = Quantity(QuantityCatalog::entry(Q::LowestCell).stale);
}

void SenderConventions::setChoice(Sender choice)
{
    m_choice = choice;
    reset();
}

void SenderConventions::reset()
{
    const Sender choice = m_choice;
    *this = SenderConventions();
    m_choice = choice;
    m_sender = choice == Sender::Auto ? Sender::FrSkySensors : choice;
}

QString SenderConventions::evidenceText() const
{
    if (m_choice != Sender::Auto)
        return SenderNames::text(m_sender) + QStringLiteral(": задан в настройках");
    if (m_evidence)
        return QString::fromUtf8(m_evidence);
    return SenderNames::text(Sender::FrSkySensors) + QStringLiteral(": признаков контроллера нет");
}

bool SenderConventions::adopt(const SenderRecognizer::Evidence &e)
{
    if (e.sender == m_sender)
        return false;
    m_sender = e.sender;
    m_evidence = e.text;
    m_altitudeHundredths = false;
    m_lowAltitudeParts = 0;
    return true;
}

QuantitySet SenderConventions::rereads() const
{
    switch (m_sender) {
    case Sender::Betaflight:
        return {Q::Temperature2, Q::Rpm, Q::Fuel, Q::BatteryVoltage, Q::GroundSpeed};
    case Sender::INav:
        return {Q::Temperature1, Q::Temperature2, Q::Rpm, Q::GroundSpeed};
    case Sender::ArduPilot:
        return {Q::Temperature1, Q::Temperature2, Q::GroundSpeed};
    default:
        return {};
    }
}

bool SenderConventions::takeControllers(const HubFrameSample &sample, const Around &around)
{
    switch (m_sender) {
    case Sender::Betaflight:
        return takeBetaflight(sample, around);
    case Sender::INav:
        return takeINav(sample);
    case Sender::ArduPilot:
        return takeArduPilot(sample);
    default:
        return false;
    }
}

// betaflight/betaflight src/main/telemetry/frsky_hub.c, 301d01abc40c2b4cde45a07d86a9c102948ad1f2.
bool SenderConventions::takeBetaflight(const HubFrameSample &s, const Around &around)
{
    switch (s.dataId) {
    case HubDataId::Rpm:
        return takeBetaflightRpm(quint16(s.value), s.timeMs, around);
    case HubDataId::CellVolts:
        takeBetaflightCell(s.value, around.battery, s.timeMs);
        return true;
    case HubDataId::Temperature2:
        // Satellites, or PDOP × 100 on two sends of five while PDOP is above 3.
        if (s.value > BetaflightPdopAbove)
            own(Q::Dop).update(s.value / 100.0, s.timeMs);
        else if (s.value >= 0 && s.value < 100)
            own(Q::Satellites).update(s.value, s.timeMs);
        return true;
    case HubDataId::Fuel:
        // The percentage left is (capacity − drawn) over the capacity, so it
        // never rises (sensors/battery.c 301d01ab).
        return takeFuelDrawn(quint16(s.value), true, s.timeMs);
    }
    return false;
}

// Without a capacity set, Betaflight and iNav send the mAh drawn as fuel: a
// value above 100 shows it, and for Betaflight one that rose.
bool SenderConventions::takeFuelDrawn(quint16 value, bool risingMeansDrawn, qint64 timeMs)
{
    Quantity &drawn = own(Q::FuelDrawn);
    const bool rose = risingMeansDrawn && m_lastFuel >= 0 && value > m_lastFuel;
    m_lastFuel = value;
    if (!drawn.hasValue() && value <= 100 && !rose)
        return false;
    if (!drawn.hasValue())
        m_misread = Q::Fuel;
    drawn.update(value, timeMs);
    return true;
}

bool SenderConventions::takeBetaflightRpm(quint16 word, qint64 timeMs, const Around &around)
{
    if (m_rpmMeaning == RpmMeaning::Unknown)
        judgeBetaflightRpm(word, timeMs, around);
    if (m_rpmMeaning != RpmMeaning::Throttle)
        return false;
    if (const std::optional<double> percent = betaflightThrottle(word, around.flying))
        own(Q::Throttle).update(*percent, timeMs);
    return true;
}

// A model at rest draws little current and turns no motor, so ESC
// telemetry sends 0 then; a build without it sends the capacity over 5, the
// same word again from the connection's start. In flight the throttle stays
// in its band, where a lifting prop's rpm over 10 does not.
void SenderConventions::judgeBetaflightRpm(quint16 word, qint64 timeMs, const Around &around)
{
    const Quantity &current = around.current;
    const bool idle = current.hasValue() && !current.isStale(timeMs) && current.value() < IdleAmps;
    RpmMeaning meaning = RpmMeaning::Unknown;
    if (around.flying) {
        m_restRpmWord = 0;
        if (!inThrottleBand(word))
            meaning = RpmMeaning::EscRpm;
        else if (++m_throttleBandWords >= ThrottleBandWordsInFlight)
            meaning = RpmMeaning::Throttle;
    } else if (m_restRpmWord < 0) {
        m_restRpmWord = word;
    } else if (m_restRpmWord > 0 && word == m_restRpmWord) {
        if (idle)
            meaning = RpmMeaning::Throttle;
    } else {
        m_restRpmWord = 0;
    }
    m_rpmMeaning = meaning;
    if (meaning == RpmMeaning::Throttle)
        m_misread = Q::Rpm;
}

// The throttle in percent; nothing for the capacity a disarmed model sends.
std::optional<double> SenderConventions::betaflightThrottle(quint16 word, bool flying) const
{
    if (word == m_restRpmWord && !flying)
        return std::nullopt;
    if (word == 0)
        return 0.0;
    if (word < ThrottleWordMin || word > ThrottleWordMax)
        return std::nullopt;
    return (word - ThrottleWordMin) * 100.0 / (ThrottleWordMax - ThrottleWordMin);
}

// The cell word holds the average cell at ten times the protocol's scale,
// cut to twelve bits, under an index that runs 0 … n−1: only the count is
// good, so the average is the pack voltage over it.
void SenderConventions::takeBetaflightCell(qint16 word, const Quantity &battery, qint64 timeMs)
{
    const int index = cellIndex(word);
    if (index == 0) {
        if (m_cellRun > 0)
            m_cellCount = m_cellRun;
        m_cellRun = 1;
    } else {
        m_cellRun = m_cellRun > 0 && index == m_cellRun ? m_cellRun + 1 : -1;
    }
    if (m_cellCount > 0 && battery.hasValue() && !battery.isStale(timeMs))
        m_averageCell.update(battery.value() / m_cellCount, timeMs);
}

// iNavFlight/inav src/main/telemetry/frsky_d.c (064a8eec7c8aff9276054fdf9367f374ec695a78)
// and frsky.c (075b3fbfc4a7999b7c8c6ebd20cb7c1a35baec5b).
bool SenderConventions::takeINav(const HubFrameSample &s)
{
    const int value = quint16(s.value);
    switch (s.dataId) {
    case HubDataId::Temperature1:
        own(Q::FlightMode).update(value, s.timeMs);
        own(Q::Armed).update((value % 10 & 4) ? 1 : 0, s.timeMs);
        return true;
    case HubDataId::Temperature2:
        takeINavGpsState(value, s.timeMs);
        return true;
    case HubDataId::Rpm: {
        // The throttle percent over 5 when armed, the capacity over 5 when not.
        const Quantity &armed = own(Q::Armed);
        if (armed.hasValue() && !armed.isStale(s.timeMs) && armed.value() != 0)
            own(Q::Throttle).update(std::min(value * INavThrottlePercentPerWord, 100), s.timeMs);
        return true;
    }
    case HubDataId::Fuel:
        // Percent, or with smartport_fuel_unit MAH the mAh drawn (MWH, mWh:
        // the frames cannot tell it from mAh).
        return takeFuelDrawn(quint16(s.value), false, s.timeMs);
    case QuantityCatalog::ControllerHomeDistanceId:
        // GPS_distanceToHome in metres, sent only with a fix; navigation.c
        // sets it from the home distance in cm / 100 (index id 15209610729).
        own(Q::ControllerHomeDistance).update(value, s.timeMs);
        return true;
    case HubDataId::CellVolts:
        // One average cell, always index 0: the count is not in it.
        if (cellIndex(s.value) == 0 && cellSteps(s.value) > 0)
            m_averageCell.update(cellSteps(s.value) * CellVoltsPerStep, s.timeMs);
        return true;
    }
    return false;
}

// Satellites + 100 × HDOP grade + 1000 fix + 2000 home set (+ 4000 home reset).
void SenderConventions::takeINavGpsState(int value, qint64 timeMs)
{
    own(Q::Satellites).update(value % 100, timeMs);
    // Grade 9 is HDOP 1.00 or better, each grade below 0.50 worse; 0 is above 5.00.
    const int grade = value / 100 % 10;
    own(Q::Dop).update(grade == 0 ? 5.5 : 1.0 + (9 - grade) * 0.5, timeMs);
    const int flags = value / 1000;
    // iNav's fix flag stands for a 3D fix.
    own(Q::GpsFixType).update(flags & 1 ? 3 : 1, timeMs);
    own(Q::HomeSet).update(flags & 2 ? 1 : 0, timeMs);
}

// ArduPilot/ardupilot libraries/AP_Frsky_Telem/AP_Frsky_D.cpp, 82c18c1ca890d9d2cdeb239972b96fb9d1337c03.
bool SenderConventions::takeArduPilot(const HubFrameSample &s)
{
    const int value = quint16(s.value);
    switch (s.dataId) {
    case HubDataId::Temperature1:
        if (const FlightModeNames::Vehicle v = FlightModeNames::vehicleProvedBy(value);
            v != FlightModeNames::Vehicle::Unknown)
            m_vehicle = v;
        own(Q::FlightMode).update(value, s.timeMs);
        return true;
    case HubDataId::Temperature2:
        // Satellites × 10 + GPS status (libraries/AP_GPS/AP_GPS.h, 61a17026f1a109203069f5c9de80830c22285e5b).
        own(Q::Satellites).update(value / 10, s.timeMs);
        own(Q::GpsFixType).update(value % 10, s.timeMs);
        return true;
    }
    return false;
}

// Betaflight and iNav send the minutes of their uptime in 0x17's high byte
// and its seconds in 0x18, both modulo 60 (frsky_hub.c 301d01ab, frsky_d.c 064a8eec).
bool SenderConventions::takeUptime(qint16 minuteWord, qint16 seconds, qint64 timeMs)
{
    if (m_sender != Sender::Betaflight && m_sender != Sender::INav)
        return false;
    const int minutes = (minuteWord >> 8) & 0xFF;
    if (minutes >= 60 || seconds < 0 || seconds >= 60)
        return true;
    const int withinHour = minutes * 60 + seconds;
    if (m_lastUptimeS >= 0 && withinHour < m_lastUptimeS)
        ++m_uptimeHours;
    m_lastUptimeS = withinHour;
    own(Q::Uptime).update(m_uptimeHours * 3600 + withinHour, timeMs);
    return true;
}

int SenderConventions::altitudePartsPerUnit(qint16 part)
{
    if (m_sender != Sender::FrSkySensors)
        return 100;
    m_altitudeHundredths = m_altitudeHundredths || std::abs(part) > 9;
    if (m_choice == Sender::FrSkySensors || m_altitudeHundredths)
        return m_altitudeHundredths ? 100 : 10;
    // Unchosen, a sensor is taken for a hundredths one until a long run of
    // parts never above 9 shows it counts tenths.
    m_lowAltitudeParts = std::min(m_lowAltitudeParts + 1, TenthsAfterParts);
    return m_lowAltitudeParts < TenthsAfterParts ? 100 : 10;
}

double SenderConventions::kmhPerSpeedUnit() const
{
    // ArduPilot sends metres per second (AP_Frsky_D.cpp, 82c18c1c).
    return m_sender == Sender::ArduPilot ? KmhPerMetrePerSecond : KmhPerKnot;
}

bool SenderConventions::speedPartIsNoise() const
{
    // Betaflight and iNav put thousandths of a knot modulo 100 there (frsky_hub.c 301d01ab).
    return m_sender == Sender::Betaflight || m_sender == Sender::INav;
}

double SenderConventions::fasVolts(qint16 whole, qint16 part) const
{
    // Betaflight scales tenths by 5 where the FAS's divider is 110/210
    // (frsky_hub.c 301d01ab), so its volts are (whole × 100 + part × 10) / 50.
    if (m_sender == Sender::Betaflight)
        return (whole * 100 + part * 10) / 50.0;
    return (whole + part / 10.0) * FasScale;
}

double SenderConventions::rpm(quint16 raw, double multiplier) const
{
    // Betaflight's DShot builds send the ESCs' average rpm over 10 (frsky_hub.c 301d01ab).
    return m_sender == Sender::Betaflight ? raw * 10.0 : raw * multiplier;
}

// Exactly 1° N 1° E: Betaflight and iNav without GPS (frsky_hub.c 301d01ab, frsky_d.c 064a8eec).
bool SenderConventions::isPlaceholderPosition(double latitude, double longitude)
{
    return latitude == 1.0 && longitude == 1.0;
}

const Quantity *SenderConventions::cells(QuantityId id) const
{
    if (m_sender != Sender::Betaflight && m_sender != Sender::INav)
        return nullptr;
    return id == Q::LowestCell ? &m_averageCell : &m_noCellSum;
}

QString SenderConventions::flightModeText() const
{
    const Quantity &mode = quantity(Q::FlightMode);
    if (!mode.hasValue())
        return QString();
    if (m_sender == Sender::INav)
        return FlightModeNames::iNav(int(mode.value()));
    return FlightModeNames::arduPilot(m_vehicle, int(mode.value()));
}

QString SenderConventions::flightModeCallout() const
{
    const Quantity &mode = quantity(Q::FlightMode);
    if (!mode.hasValue())
        return QString();
    if (m_sender == Sender::INav)
        return FlightModeNames::iNavModes(int(mode.value()));
    QString name = FlightModeNames::arduPilot(m_vehicle, int(mode.value()));
    name[0] = name[0].toLower();
    return name;
}

// Only iNav has a failsafe digit (frsky.c 075b3fbf). ArduPilot's radio
// failsafe shows only as the mode it switches to, RTL, which a pilot may
// choose as well; Betaflight sends no flight state at all (frsky_hub.c 301d01ab).
std::optional<bool> SenderConventions::failsafe(double modeValue) const
{
    if (m_sender != Sender::INav)
        return std::nullopt;
    return FlightModeNames::iNavFailsafe(int(modeValue));
}

QString SenderConventions::fixTypeText(int fixType)
{
    // GPS_Status of ArduPilot's AP_GPS.h (61a17026).
    static const char *const Names[] = {"нет GPS", "нет фиксации", "2D", "3D", "3D DGPS", "RTK плавающее",
                                        "RTK фиксированное"};
    return fixType >= 0 && fixType < int(std::size(Names)) ? QString::fromUtf8(Names[fixType]) : QString();
}
