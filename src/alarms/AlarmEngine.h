#pragma once

#include "AlarmEvent.h"
#include "AlarmSettings.h"
#include "AlarmTracker.h"
#include "decode/TelemetrySubscriber.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

class FlightState;
class Quantity;

// Watches a FlightState for the pilot's alarms. It subscribes to the core
// after the flight state, so it looks at every frame once the state has
// taken it, and a timer's tick() raises what time alone brings (no link
// frame for 1.5 s) with no frame arriving. Every moment is the core's clock:
// a frame's receive time, or the clock's now given to tick().
class AlarmEngine : public TelemetrySubscriber
{
public:
    using Listener = std::function<void(const AlarmEvent &)>;

    explicit AlarmEngine(const FlightState &flight);

    void setListener(Listener listener) { m_listener = std::move(listener); }
    // A rule switched off clears its alarm at once.
    void setSettings(const AlarmSettings &settings);
    const AlarmSettings &settings() const { return m_settings; }

    void hubFrame(const HubFrameSample &sample) override;
    void linkFrame(const LinkFrameSample &sample) override;
    void tick(qint64 nowMs);
    // A new connection: every alarm goes, silently.
    void reset();

    // On and not outdone by a worse one of its kind.
    bool isShown(AlarmId id) const;
    // The alarms shown, the worst first.
    std::vector<AlarmId> shownAlarms() const;
    // The value that decided the alarm when last looked at, in digits.
    QString valueText(AlarmId id) const;

private:
    // A value, or the moment it went out of date; `off` when the condition
    // does not apply now (a disarmed model's satellites).
    struct Sample
    {
        std::optional<double> value;
        qint64 goneMs = 0;
        bool off = false;
    };
    struct Reading
    {
        AlarmTracker::Level level = AlarmTracker::Level::Unknown;
        qint64 sinceMs = 0;
        std::optional<double> value;
        QString names; // the stale values' names
    };

    void lookAtTime(qint64 nowMs, bool staleToo);
    void lookAtHubSilence(qint64 nowMs);
    void lookAtValues(qint64 nowMs);
    void handBack();
    void feed(AlarmId id, const Reading &reading, qint64 nowMs);
    void report(AlarmId id, AlarmTracker::Step step, qint64 atMs);
    void lookAt(std::initializer_list<AlarmId> ids, qint64 nowMs);
    void lookAtPair(AlarmId worse, AlarmId lesser, qint64 nowMs);
    void lookAtMode(qint64 nowMs);
    void lookAtTimeLeft(qint64 nowMs);
    Sample failsafe(qint64 nowMs) const;
    Sample satellites(qint64 nowMs) const;
    void emitEvent(AlarmId id, AlarmEvent::Kind kind, qint64 atMs, bool spoken);
    bool linkAlive(qint64 nowMs) const;
    Reading valueReading(AlarmId id, const Sample &sample, qint64 nowMs) const;
    Reading elapsedReading(AlarmId id, qint64 sinceMs, qint64 nowMs) const;
    Reading staleReading(qint64 nowMs) const;
    Sample sampleOf(AlarmId id, qint64 nowMs) const;
    Sample signalStrength(qint64 nowMs) const;
    Sample altitude(qint64 nowMs) const;
    Sample fresh(const Quantity &q, qint64 nowMs) const;
    QString spokenValue(AlarmId id) const;
    static std::optional<AlarmId> worseOf(AlarmId id);

    const FlightState &m_flight;
    AlarmSettings m_settings;
    std::array<AlarmTracker, AlarmCatalog::Count> m_trackers;
    std::array<std::optional<double>, AlarmCatalog::Count> m_values;
    QString m_staleNames;
    QString m_modeName; // the flight mode last called out or first seen
    // A GPS past its search: some satellite was counted this connection.
    bool m_satellitesCounted = false;
    int m_timeLeftCalled = std::numeric_limits<int>::max(); // the least minutes said so far
    // When a worse alarm cleared while its lesser one was on; -1: none pending.
    std::array<qint64, AlarmCatalog::Count> m_handBackMs;
    Listener m_listener;
    qint64 m_lastLinkMs = -1;
    qint64 m_lastHubMs = -1;
    qint64 m_linkSinceMs = -1; // the link's return, or its first frame
    // The time thresholds in ms, read once per change of settings.
    qint64 m_lostMs = 1500;
    qint64 m_hubSilentMs = 5000;
};
