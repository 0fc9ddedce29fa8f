#include "AlarmEngine.h"

#include "RussianNumber.h"
#include "flight/FlightState.h"

#include <QStringList>

#include <algorithm>

namespace {

using Level = AlarmTracker::Level;
using Measure = FlightState::Measure;

// The values whose silence the stale alarm names, as a voice says them.
struct Watched
{
    Measure measure;
    const char *name;
};
constexpr Watched WatchedValues[] = {
    {Measure::BatteryVoltage, "напряжение"}, {Measure::Current, "ток"},
    {Measure::BaroAltitude, "высота"},       {Measure::VerticalSpeed, "вариометр"},
    {Measure::GpsAltitude, "высота GPS"},    {Measure::GroundSpeed, "скорость"},
    {Measure::Temperature1, "температура один"}, {Measure::Temperature2, "температура два"},
    {Measure::Rpm, "обороты"},               {Measure::Fuel, "топливо"},
};

// Worse alarms go first, so a lesser one raised at the same moment finds them on.
constexpr AlarmId ValueOrder[] = {AlarmId::SignalCritical, AlarmId::SignalLow, AlarmId::CellCritical,
                                  AlarmId::CellLow,        AlarmId::BatteryLow, AlarmId::ChargeUsed,
                                  AlarmId::Altitude,       AlarmId::Distance};

} // namespace

AlarmEngine::AlarmEngine(const FlightState &flight) : m_flight(flight)
{
    m_handBackMs.fill(-1);
}

void AlarmEngine::setSettings(const AlarmSettings &settings)
{
    m_settings = settings;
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
    m_valueTexts = {};
    m_lastLinkMs = -1;
    m_lastHubMs = -1;
    m_linkSinceMs = -1;
    m_handBackMs.fill(-1);
}

// Time conditions are looked at once with the frame before this one, so a
// gap the timer never saw (a replay, a busy window) still raises at its moment.
void AlarmEngine::hubFrame(const HubFrameSample &sample)
{
    if (m_lastHubMs >= 0 && sample.timeMs - m_lastHubMs > 1000)
        lookAtTime(sample.timeMs, false);
    m_lastHubMs = sample.timeMs;
    if (m_trackers[std::size_t(AlarmId::HubSilent)].isActive())
        lookAtTime(sample.timeMs, false);
    lookAtValues(sample.timeMs);
}

void AlarmEngine::linkFrame(const LinkFrameSample &sample)
{
    const bool wasAlive = linkAlive(sample.timeMs);
    if (!wasAlive && m_lastLinkMs >= 0)
        lookAtValues(sample.timeMs);
    lookAtTime(sample.timeMs, true);
    if (!wasAlive)
        m_linkSinceMs = sample.timeMs;
    m_lastLinkMs = sample.timeMs;
    lookAtTime(sample.timeMs, false);
    lookAtValues(sample.timeMs);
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
    const double lostMs = m_settings.rule(AlarmId::TelemetryLost).threshold * 1000;
    return m_lastLinkMs >= 0 && double(nowMs - m_lastLinkMs) <= lostMs;
}

void AlarmEngine::lookAtTime(qint64 nowMs, bool staleToo)
{
    if (m_lastLinkMs >= 0)
        feed(AlarmId::TelemetryLost, elapsedReading(AlarmId::TelemetryLost, m_lastLinkMs, nowMs), nowMs);
    if (m_lastHubMs >= 0) {
        // Silence counts from the link's return: sensors cannot speak without it.
        Reading hub = elapsedReading(AlarmId::HubSilent, std::max(m_lastHubMs, m_linkSinceMs), nowMs);
        if (!linkAlive(nowMs))
            hub.level = Level::Unknown; // the lost link says it already
        feed(AlarmId::HubSilent, hub, nowMs);
    }
    if (staleToo && m_settings.rule(AlarmId::StaleValue).enabled)
        feed(AlarmId::StaleValue, staleReading(nowMs), nowMs);
}

void AlarmEngine::lookAtValues(qint64 nowMs)
{
    const Sample signal = signalStrength(nowMs);
    const Sample cell = fresh(m_flight.cells().lowest(), nowMs);
    Sample charge;
    if (m_flight.quantity(Measure::Current).hasValue())
        charge.value = m_flight.consumedMah() * 100 / m_settings.capacityMah;
    for (AlarmId id : ValueOrder) {
        if (!m_settings.rule(id).enabled)
            continue;
        Sample sample;
        switch (id) {
        case AlarmId::SignalLow:
        case AlarmId::SignalCritical:
            sample = signal;
            break;
        case AlarmId::CellLow:
        case AlarmId::CellCritical:
            sample = cell;
            break;
        case AlarmId::BatteryLow:
            sample = fresh(m_flight.quantity(Measure::BatteryVoltage), nowMs);
            break;
        case AlarmId::ChargeUsed:
            sample = charge;
            break;
        case AlarmId::Altitude:
            sample = altitude(nowMs);
            break;
        case AlarmId::Distance:
            sample = fresh(m_flight.quantity(Measure::DistanceToHome), nowMs);
            break;
        default:
            break;
        }
        feed(id, valueReading(id, sample, nowMs), nowMs);
    }
    handBack();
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

// A value out of date is unknown from the moment it went stale, however late that is noticed.
AlarmEngine::Sample AlarmEngine::fresh(const Quantity &q, qint64 nowMs) const
{
    if (!q.hasValue())
        return {std::nullopt, nowMs};
    if (q.isStale(nowMs))
        return {std::nullopt, q.timeMs() + q.staleAfterMs()};
    return {q.value(), nowMs};
}

// The weaker of the two strengths while the link lives.
AlarmEngine::Sample AlarmEngine::signalStrength(qint64 nowMs) const
{
    if (!linkAlive(nowMs)) {
        const auto lostMs = qint64(m_settings.rule(AlarmId::TelemetryLost).threshold * 1000 + 0.5);
        return {std::nullopt, m_lastLinkMs < 0 ? nowMs : m_lastLinkMs + lostMs};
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
    r.sinceMs = sample.value ? nowMs : sample.goneMs;
    r.value = sample.value;
    if (sample.value) {
        const AlarmRule &rule = m_settings.rule(id);
        r.level = AlarmTracker::levelOf(*sample.value, AlarmCatalog::alarmsAbove(id), rule.threshold, rule.hysteresis);
    }
    return r;
}

// The condition began when the silence passed the threshold, not when it was noticed.
AlarmEngine::Reading AlarmEngine::elapsedReading(AlarmId id, qint64 sinceMs, qint64 nowMs) const
{
    const auto thresholdMs = qint64(m_settings.rule(id).threshold * 1000 + 0.5);
    Reading r;
    if (nowMs - sinceMs > thresholdMs) {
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
    for (const Watched &w : WatchedValues) {
        const Quantity &q = m_flight.quantity(w.measure);
        if (q.hasValue() && q.isStale(nowMs)) {
            names << QString::fromUtf8(w.name);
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
    m_trackers[i].update(reading.level, reading.sinceMs, nowMs, m_settings.rule(id),
                         [&](AlarmTracker::Step step, qint64 atMs) { report(id, step, atMs, reading); });
    if (reading.value) {
        m_values[i] = reading.value;
        m_valueTexts[i] = AlarmCatalog::valueText(id, *reading.value);
    } else if (id == AlarmId::StaleValue && reading.level == Level::Breached) {
        m_valueTexts[i] = reading.names;
    }
}

void AlarmEngine::report(AlarmId id, AlarmTracker::Step step, qint64 atMs, const Reading &reading)
{
    const std::size_t i = std::size_t(id);
    if (reading.value) {
        m_values[i] = reading.value;
        m_valueTexts[i] = AlarmCatalog::valueText(id, *reading.value);
    } else if (id == AlarmId::StaleValue) {
        m_valueTexts[i] = reading.names;
    }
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
    event.valueText = m_valueTexts[std::size_t(id)];
    if (spoken) {
        event.spoken = m_settings.rule(id).voiceText;
        event.spoken.replace(AlarmCatalog::valueMark(), spokenValue(id));
    }
    m_listener(event);
}

QString AlarmEngine::spokenValue(AlarmId id) const
{
    if (id == AlarmId::StaleValue)
        return m_valueTexts[std::size_t(id)];
    const std::optional<double> value = m_values[std::size_t(id)];
    if (!value)
        return QString();
    switch (AlarmCatalog::unit(id)) {
    case AlarmCatalog::Unit::Volts:
        return RussianNumber::volts(*value);
    case AlarmCatalog::Unit::Metres:
        return RussianNumber::metres(*value);
    case AlarmCatalog::Unit::Percent:
        return RussianNumber::percent(*value);
    case AlarmCatalog::Unit::Seconds:
        return RussianNumber::seconds(*value);
    default:
        return RussianNumber::words(std::llround(*value));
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
    static constexpr AlarmId Order[] = {AlarmId::TelemetryLost, AlarmId::SignalCritical, AlarmId::CellCritical,
                                        AlarmId::SignalLow,     AlarmId::CellLow,        AlarmId::BatteryLow,
                                        AlarmId::ChargeUsed,    AlarmId::Altitude,       AlarmId::Distance,
                                        AlarmId::HubSilent,     AlarmId::StaleValue};
    std::vector<AlarmId> shown;
    for (AlarmId id : Order) {
        if (isShown(id))
            shown.push_back(id);
    }
    return shown;
}
