#include "AlarmEngine.h"

#include "RussianNumber.h"
#include "base/SaturatingMs.h"
#include "flight/FlightState.h"
#include "flight/QuantityCatalog.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Level = AlarmTracker::Level;
using Measure = FlightState::Measure;
using Entry = QuantityCatalog::Entry;

// The values whose silence the stale alarm names, in the catalog's order.
constexpr auto WatchedValues = [] {
    constexpr auto watched = [](const Entry &e) { return e.spokenName != nullptr; };
    std::array<Entry, std::count_if(QuantityCatalog::Entries.begin(), QuantityCatalog::Entries.end(), watched)>
        result{};
    std::copy_if(QuantityCatalog::Entries.begin(), QuantityCatalog::Entries.end(), result.begin(), watched);
    return result;
}();

constexpr QuantitySet GpsAlarmQuantities{Measure::AltitudeAboveHome, Measure::DistanceToHome};

} // namespace

AlarmEngine::AlarmEngine(const FlightState &flight) : m_flight(flight)
{
    m_handBackMs.fill(-1);
}

void AlarmEngine::setSettings(const AlarmSettings &settings)
{
    m_settings = settings;
    m_lostMs = std::llround(settings.rule(AlarmId::TelemetryLost).threshold * 1000);
    m_hubSilentMs = std::llround(settings.rule(AlarmId::HubSilent).threshold * 1000);
    for (int i = 0; i < AlarmCatalog::Count; ++i) {
        const auto id = AlarmId(i);
        AlarmTracker &tracker = m_trackers[std::size_t(i)];
        if (!m_settings.rule(id).enabled && tracker.isActive()) {
            tracker.reset();
            emitEvent(id, AlarmEvent::Kind::Cleared, std::max(m_lastLinkMs, m_lastHubMs), false);
        }
    }
}

void AlarmEngine::reset()
{
    for (AlarmTracker &tracker : m_trackers)
        tracker.reset();
    m_values = {};
    m_staleNames.clear();
    m_modeName.clear();
    m_satellitesCounted = false;
    m_timeLeftCalled = std::numeric_limits<int>::max();
    m_lastLinkMs = -1;
    m_lastHubMs = -1;
    m_linkSinceMs = -1;
    m_handBackMs.fill(-1);
}

// Time conditions are looked at once with the frame before this one, so a
// gap the timer never saw (a replay, a busy window) still raises at its
// moment. A frame looks only at the alarms its value feeds: this runs for
// every frame, beside a decoder that spends a few tens of ns a byte.
void AlarmEngine::hubFrame(const HubFrameSample &sample)
{
    const qint64 t = sample.timeMs;
    if (m_lastHubMs >= 0 && SaturatingMs::between(m_lastHubMs, t) > 1000)
        lookAtTime(t, false);
    m_lastHubMs = t;
    if (m_trackers[std::size_t(AlarmId::HubSilent)].isActive())
        lookAtTime(t, false);
    // A frame looks at the alarms fed by what it carries, even when it
    // completes nothing: a GPS frame may end the fix both GPS alarms read.
    const QuantitySet carried = m_flight.frameQuantities();
    if (carried.contains(Measure::LowestCell))
        lookAtPair(AlarmId::CellCritical, AlarmId::CellLow, t);
    else if (carried.contains(Measure::BatteryVoltage))
        lookAt({AlarmId::BatteryLow}, t);
    else if (carried.contains(Measure::Current))
        lookAt({AlarmId::ChargeUsed}, t);
    else if (carried.contains(Measure::RelativeAltitude))
        lookAt({AlarmId::Altitude}, t);
    else if (carried.intersects(GpsAlarmQuantities))
        lookAt({AlarmId::Altitude, AlarmId::Distance}, t);
    // The time left follows the charge or the cells, whichever it is reckoned from.
    if (carried.contains(Measure::Current) || carried.contains(Measure::LowestCell)) {
        lookAt({AlarmId::TimeLeftLow}, t);
        lookAtTimeLeft(t);
    }
    if (carried.contains(Measure::FlightMode)) {
        lookAtMode(t);
        // The mode frame says whether the model is armed, which the satellites' alarm heeds.
        lookAt({AlarmId::ModelFailsafe, AlarmId::FewSatellites}, t);
    } else if (carried.contains(Measure::Satellites)) {
        const Sample counted = fresh(m_flight.quantity(Measure::Satellites), t);
        m_satellitesCounted = m_satellitesCounted || (counted.value && *counted.value > 0);
        lookAt({AlarmId::FewSatellites}, t);
    }
}

// A callout, not a condition: said once when a fresh mode differs from the
// last one seen. The first mode of a connection is no change.
void AlarmEngine::lookAtMode(qint64 nowMs)
{
    if (!fresh(m_flight.quantity(Measure::FlightMode), nowMs).value)
        return;
    const QString name = m_flight.sender().flightModeCallout();
    if (name == m_modeName)
        return;
    const bool first = m_modeName.isEmpty();
    m_modeName = name;
    if (!first && m_settings.rule(AlarmId::FlightModeChange).enabled)
        emitEvent(AlarmId::FlightModeChange, AlarmEvent::Kind::Raised, nowMs, true);
}

// A callout, not a condition: each of the listed minutes once a connection,
// when a trusted estimate first comes down to it. An estimate already below
// several says what is left, never more.
void AlarmEngine::lookAtTimeLeft(qint64 nowMs)
{
    if (!m_settings.rule(AlarmId::TimeLeftCallout).enabled)
        return;
    const std::optional<TimeLeft> left = m_flight.timeLeft(nowMs);
    if (!left || !left->trusted())
        return;
    const double minutes = left->seconds / 60;
    int crossed = 0;
    for (int mark : m_settings.timeLeftMinutes) {
        if (mark < m_timeLeftCalled && minutes <= mark)
            crossed = mark;
    }
    if (crossed == 0)
        return;
    m_timeLeftCalled = crossed;
    const double said = minutes > crossed - 1 ? crossed : std::floor(minutes);
    m_values[std::size_t(AlarmId::TimeLeftCallout)] = said;
    emitEvent(AlarmId::TimeLeftCallout, AlarmEvent::Kind::Raised, nowMs, true);
}

void AlarmEngine::linkFrame(const LinkFrameSample &sample)
{
    const qint64 t = sample.timeMs;
    const bool returning = !linkAlive(t);
    if (returning && m_lastLinkMs >= 0) {
        // The sensors' silence as it stood the moment the link was lost: it
        // may have passed its threshold after the last link frame, when a
        // replay had no tick. Then everything else up to this frame.
        lookAtHubSilence(m_lastLinkMs + m_lostMs);
        lookAtValues(t);
        lookAtTime(t, true);
    }
    if (returning)
        m_linkSinceMs = t;
    m_lastLinkMs = t;
    lookAtTime(t, true);
    lookAtPair(AlarmId::SignalCritical, AlarmId::SignalLow, t);
    // A controller's GPS and mode frames come a second or more apart: the
    // link's frames time their debounce and staleness in a replay.
    if (m_flight.sender().sender() != Sender::FrSkySensors)
        lookAt({AlarmId::ModelFailsafe, AlarmId::FewSatellites}, t);
}

// A worse alarm and its lesser one read the same value: it is read once.
void AlarmEngine::lookAtPair(AlarmId worse, AlarmId lesser, qint64 nowMs)
{
    const Sample sample = sampleOf(worse, nowMs);
    for (AlarmId id : {worse, lesser}) {
        if (m_settings.rule(id).enabled)
            feed(id, valueReading(id, sample, nowMs), nowMs);
    }
    handBack();
}

void AlarmEngine::tick(qint64 nowMs)
{
    // Nothing to watch before this connection's first frame.
    if (m_lastLinkMs < 0 && m_lastHubMs < 0)
        return;
    lookAtTime(nowMs, true);
    lookAtValues(nowMs);
}

bool AlarmEngine::linkAlive(qint64 nowMs) const
{
    return m_lastLinkMs >= 0 && SaturatingMs::between(m_lastLinkMs, nowMs) <= m_lostMs;
}

// Only a silence past its threshold, or an alarm already on, has anything to
// tell the trackers; the rest is a comparison a frame.
void AlarmEngine::lookAtTime(qint64 nowMs, bool staleToo)
{
    const auto active = [this](AlarmId id) { return m_trackers[std::size_t(id)].isActive(); };
    if (m_lastLinkMs >= 0 && (SaturatingMs::between(m_lastLinkMs, nowMs) > m_lostMs || active(AlarmId::TelemetryLost)))
        feed(AlarmId::TelemetryLost, elapsedReading(AlarmId::TelemetryLost, m_lastLinkMs, nowMs), nowMs);
    lookAtHubSilence(nowMs);
    if (staleToo && m_settings.rule(AlarmId::StaleValue).enabled)
        feed(AlarmId::StaleValue, staleReading(nowMs), nowMs);
}

// Silence counts from the link's return: sensors cannot speak without it.
// A receiver may have no sensors at all: silence from the start counts only
// when the pilot has said who sends.
void AlarmEngine::lookAtHubSilence(qint64 nowMs)
{
    const qint64 hubSinceMs = std::max(m_lastHubMs, m_linkSinceMs);
    const bool expected =
        m_lastHubMs >= 0 || (m_linkSinceMs >= 0 && m_flight.sender().choice() != Sender::Auto);
    const bool active = m_trackers[std::size_t(AlarmId::HubSilent)].isActive();
    if (!expected || (SaturatingMs::between(hubSinceMs, nowMs) <= m_hubSilentMs && !active))
        return;
    Reading hub = elapsedReading(AlarmId::HubSilent, hubSinceMs, nowMs);
    if (!linkAlive(nowMs))
        hub.level = Level::Unknown; // the lost link says it already
    feed(AlarmId::HubSilent, hub, nowMs);
}

void AlarmEngine::lookAtValues(qint64 nowMs)
{
    // Worse alarms go first, so a lesser one raised at the same moment finds them on.
    lookAt({AlarmId::SignalCritical, AlarmId::SignalLow, AlarmId::CellCritical, AlarmId::CellLow,
            AlarmId::BatteryLow, AlarmId::ChargeUsed, AlarmId::TimeLeftLow, AlarmId::Altitude,
            AlarmId::Distance, AlarmId::ModelFailsafe, AlarmId::FewSatellites},
           nowMs);
    handBack();
}

void AlarmEngine::lookAt(std::initializer_list<AlarmId> ids, qint64 nowMs)
{
    for (AlarmId id : ids) {
        if (m_settings.rule(id).enabled)
            feed(id, valueReading(id, sampleOf(id, nowMs), nowMs), nowMs);
    }
}

AlarmEngine::Sample AlarmEngine::sampleOf(AlarmId id, qint64 nowMs) const
{
    switch (id) {
    case AlarmId::SignalLow:
    case AlarmId::SignalCritical:
        return signalStrength(nowMs);
    case AlarmId::CellLow:
    case AlarmId::CellCritical:
        return fresh(m_flight.quantity(Measure::LowestCell), nowMs);
    case AlarmId::BatteryLow:
        return fresh(m_flight.quantity(Measure::BatteryVoltage), nowMs);
    case AlarmId::ChargeUsed:
        // Without a capacity the share used is not known.
        if (!m_flight.quantity(Measure::Current).hasValue() || m_settings.capacityMah <= 0)
            return {std::nullopt, nowMs};
        return {m_flight.consumedMah() * 100 / m_settings.capacityMah, nowMs};
    case AlarmId::TimeLeftLow: {
        // Stale or doubtful inputs tell nothing either way.
        const std::optional<TimeLeft> left = m_flight.timeLeft(nowMs);
        if (!left || !left->trusted())
            return {std::nullopt, nowMs};
        return {left->seconds / 60, nowMs};
    }
    case AlarmId::Altitude:
        return altitude(nowMs);
    case AlarmId::Distance:
        return fresh(m_flight.quantity(Measure::DistanceToHome), nowMs);
    case AlarmId::FewSatellites:
        return satellites(nowMs);
    case AlarmId::ModelFailsafe:
        return failsafe(nowMs);
    default:
        return {std::nullopt, nowMs};
    }
}

// A value out of date is unknown from the moment it went stale, however late that is noticed.
AlarmEngine::Sample AlarmEngine::fresh(const Quantity &q, qint64 nowMs) const
{
    // A doubtful value tells nothing either way.
    if (!q.hasValue() || q.isDoubtful())
        return {std::nullopt, nowMs};
    // Nothing is stale sooner than this; the usual period needs no median here.
    if (SaturatingMs::between(q.timeMs(), nowMs) <= q.staleRule().minMs)
        return {q.value(), nowMs};
    if (q.isStale(nowMs))
        return {std::nullopt, q.timeMs() + q.staleAfterMs()};
    return {q.value(), nowMs};
}

// 1 in failsafe, 0 out of it, unknown from a sender that does not tell.
AlarmEngine::Sample AlarmEngine::failsafe(qint64 nowMs) const
{
    const Sample mode = fresh(m_flight.quantity(Measure::FlightMode), nowMs);
    if (!mode.value)
        return mode;
    const std::optional<bool> on = m_flight.sender().failsafe(*mode.value);
    if (!on)
        return {std::nullopt, nowMs};
    return {*on ? 1.0 : 0.0, nowMs};
}

// A GPS that has counted no satellite yet is still searching (or absent):
// its zero is no loss. A model its controller calls disarmed is on the
// ground, where few satellites only mean waiting.
AlarmEngine::Sample AlarmEngine::satellites(qint64 nowMs) const
{
    const Sample armed = fresh(m_flight.quantity(Measure::Armed), nowMs);
    if (armed.value && *armed.value == 0)
        return {std::nullopt, nowMs, true};
    const Sample count = fresh(m_flight.quantity(Measure::Satellites), nowMs);
    if (count.value && *count.value == 0 && !m_satellitesCounted)
        return {std::nullopt, nowMs};
    return count;
}

// The weaker of the two strengths while the link lives.
AlarmEngine::Sample AlarmEngine::signalStrength(qint64 nowMs) const
{
    if (!linkAlive(nowMs)) {
        return {std::nullopt, m_lastLinkMs < 0 ? nowMs : m_lastLinkMs + m_lostMs};
    }
    const Quantity &up = m_flight.quantity(Measure::UplinkRssi);
    const Quantity &down = m_flight.quantity(Measure::DownlinkRssi);
    if (!up.hasValue() || !down.hasValue())
        return {std::nullopt, nowMs};
    return {std::min(up.value(), down.value()), nowMs};
}

// Barometric height above the start, or GPS height above home without a barometer.
AlarmEngine::Sample AlarmEngine::altitude(qint64 nowMs) const
{
    const Sample baro = fresh(m_flight.quantity(Measure::RelativeAltitude), nowMs);
    if (baro.value || m_flight.quantity(Measure::RelativeAltitude).hasValue())
        return baro;
    return fresh(m_flight.quantity(Measure::AltitudeAboveHome), nowMs);
}

AlarmEngine::Reading AlarmEngine::valueReading(AlarmId id, const Sample &sample, qint64 nowMs) const
{
    Reading r;
    r.sinceMs = sample.value || sample.off ? nowMs : sample.goneMs;
    r.value = sample.value;
    if (sample.off)
        r.level = Level::Clear;
    if (sample.value) {
        const AlarmRule &rule = m_settings.rule(id);
        r.level = AlarmTracker::levelOf(*sample.value, AlarmCatalog::alarmsAbove(id), rule.threshold,
                                        rule.hysteresis);
    }
    return r;
}

// The condition began when the silence passed the threshold, not when it was noticed.
AlarmEngine::Reading AlarmEngine::elapsedReading(AlarmId id, qint64 sinceMs, qint64 nowMs) const
{
    const qint64 thresholdMs = id == AlarmId::TelemetryLost ? m_lostMs : m_hubSilentMs;
    Reading r;
    if (SaturatingMs::between(sinceMs, nowMs) > thresholdMs) {
        r.level = Level::Breached;
        r.sinceMs = sinceMs + thresholdMs;
    } else {
        r.level = Level::Clear;
        r.sinceMs = nowMs;
    }
    return r;
}

AlarmEngine::Reading AlarmEngine::staleReading(qint64 nowMs) const
{
    Reading r;
    if (!linkAlive(nowMs))
        return r;
    QStringList names;
    qint64 since = nowMs;
    for (const Entry &e : WatchedValues) {
        const Quantity &q = m_flight.quantity(e.id);
        if (q.hasValue() && q.isStale(nowMs)) {
            names << QString::fromUtf8(e.spokenName);
            since = std::min(since, q.timeMs() + q.staleAfterMs());
        }
    }
    r.level = names.isEmpty() ? Level::Clear : Level::Breached;
    r.sinceMs = names.isEmpty() ? nowMs : since;
    r.names = names.join(QStringLiteral(", "));
    return r;
}

void AlarmEngine::feed(AlarmId id, const Reading &reading, qint64 nowMs)
{
    if (!m_settings.rule(id).enabled)
        return;
    const std::size_t i = std::size_t(id);
    if (reading.value)
        m_values[i] = reading.value;
    else if (id == AlarmId::StaleValue && reading.level == Level::Breached)
        m_staleNames = reading.names;
    m_trackers[i].update(reading.level, reading.sinceMs, nowMs, m_settings.rule(id),
                         [&](AlarmTracker::Step step, qint64 atMs) { report(id, step, atMs); });
}

void AlarmEngine::report(AlarmId id, AlarmTracker::Step step, qint64 atMs)
{
    const std::optional<AlarmId> worse = worseOf(id);
    const bool outdone = worse && m_trackers[std::size_t(*worse)].isActive();
    switch (step) {
    case AlarmTracker::Step::Raised:
        emitEvent(id, AlarmEvent::Kind::Raised, atMs, !outdone);
        break;
    case AlarmTracker::Step::Repeated:
        if (!outdone)
            emitEvent(id, AlarmEvent::Kind::Repeated, atMs, true);
        break;
    case AlarmTracker::Step::Cleared:
        emitEvent(id, AlarmEvent::Kind::Cleared, atMs, false);
        if (id == AlarmId::TelemetryLost && m_settings.rule(AlarmId::TelemetryBack).enabled)
            emitEvent(AlarmId::TelemetryBack, AlarmEvent::Kind::Raised, atMs, true);
        for (AlarmId lesser : {AlarmId::SignalLow, AlarmId::CellLow}) {
            if (worseOf(lesser) == id)
                m_handBackMs[std::size_t(lesser)] = atMs;
        }
        break;
    }
}

void AlarmEngine::emitEvent(AlarmId id, AlarmEvent::Kind kind, qint64 atMs, bool spoken)
{
    if (!m_listener)
        return;
    AlarmEvent event;
    event.id = id;
    event.kind = kind;
    event.timeMs = atMs;
    event.valueText = valueText(id);
    if (spoken) {
        event.spoken = m_settings.rule(id).voiceText;
        event.spoken.replace(AlarmCatalog::valueMark(), spokenValue(id));
    }
    m_listener(event);
}

QString AlarmEngine::spokenValue(AlarmId id) const
{
    if (id == AlarmId::StaleValue)
        return m_staleNames;
    if (id == AlarmId::FlightModeChange)
        return m_modeName;
    const std::optional<double> value = m_values[std::size_t(id)];
    if (!value || id == AlarmId::ModelFailsafe)
        return QString();
    switch (AlarmCatalog::unit(id)) {
    case AlarmCatalog::Unit::Volts:
        return RussianNumber::volts(AlarmCatalog::cutTowardsAlarm(id, *value, 1));
    case AlarmCatalog::Unit::Metres:
        return RussianNumber::metres(AlarmCatalog::cutTowardsAlarm(id, *value, 0));
    case AlarmCatalog::Unit::Percent:
        return RussianNumber::percent(AlarmCatalog::cutTowardsAlarm(id, *value, 0));
    case AlarmCatalog::Unit::Seconds:
        return RussianNumber::seconds(AlarmCatalog::cutTowardsAlarm(id, *value, 0));
    case AlarmCatalog::Unit::Minutes:
        return RussianNumber::minutes(AlarmCatalog::cutTowardsAlarm(id, *value, 0));
    default:
        return RussianNumber::words(qint64(AlarmCatalog::cutTowardsAlarm(id, *value, 0)));
    }
}

std::optional<AlarmId> AlarmEngine::worseOf(AlarmId id)
{
    if (id == AlarmId::SignalLow)
        return AlarmId::SignalCritical;
    if (id == AlarmId::CellLow)
        return AlarmId::CellCritical;
    return std::nullopt;
}

bool AlarmEngine::isShown(AlarmId id) const
{
    const std::optional<AlarmId> worse = worseOf(id);
    return m_trackers[std::size_t(id)].isActive() && !(worse && m_trackers[std::size_t(*worse)].isActive());
}

std::vector<AlarmId> AlarmEngine::shownAlarms() const
{
    // The worst first: a lost link before what its last frames said.
    static constexpr AlarmId Order[] = {
        AlarmId::TelemetryLost, AlarmId::ModelFailsafe, AlarmId::SignalCritical, AlarmId::CellCritical,
        AlarmId::SignalLow,     AlarmId::CellLow,       AlarmId::BatteryLow,     AlarmId::ChargeUsed,
        AlarmId::TimeLeftLow,
        AlarmId::Altitude,      AlarmId::Distance,      AlarmId::FewSatellites,  AlarmId::HubSilent,
        AlarmId::StaleValue};
    std::vector<AlarmId> shown;
    for (AlarmId id : Order) {
        if (isShown(id))
            shown.push_back(id);
    }
    return shown;
}

QString AlarmEngine::valueText(AlarmId id) const
{
    if (id == AlarmId::StaleValue)
        return m_staleNames;
    if (id == AlarmId::FlightModeChange)
        return m_modeName;
    const std::optional<double> value = m_values[std::size_t(id)];
    return value && id != AlarmId::ModelFailsafe ? AlarmCatalog::valueText(id, *value) : QString();
}

// The lesser alarm still on once the worse one has gone is heard again; one
// that cleared with it is not.
void AlarmEngine::handBack()
{
    for (AlarmId lesser : {AlarmId::SignalLow, AlarmId::CellLow}) {
        qint64 &atMs = m_handBackMs[std::size_t(lesser)];
        if (atMs < 0)
            continue;
        AlarmTracker &tracker = m_trackers[std::size_t(lesser)];
        if (tracker.isActive()) {
            tracker.restartRepeats(atMs);
            emitEvent(lesser, AlarmEvent::Kind::Repeated, atMs, true);
        }
        atMs = -1;
    }
}
