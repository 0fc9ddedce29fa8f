#pragma once

#include "FlightModeNames.h"
#include "Quantity.h"
#include "QuantityId.h"
#include "QuantitySet.h"
#include "Sender.h"
#include "SenderRecognizer.h"
#include "decode/TelemetrySubscriber.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

// What a hub frame means by its sender. FrSky's own sensors keep the hub
// protocol; Betaflight, iNav and ArduPilot reuse its IDs for their flight
// mode, GPS state, uptime and odd scales (each rule cites its source; the
// table is in README, "Senders"). FlightState asks here at the few places
// where senders differ and keeps the quantities only a controller sends
// here. With the choice Auto the sender is recognised from the stream and
// is FrSky's sensors until there is evidence.
class SenderConventions
{
public:
    // The quantities kept here, FlightMode up to ControllerHomeDistance.
    static constexpr QuantityId First = QuantityId::FlightMode;
    static constexpr int OwnCount = int(QuantityId::Count) - int(First);

    SenderConventions();

    void setChoice(Sender choice);
    Sender choice() const { return m_choice; }
    // The sender in effect: the choice, or the one recognised, FrSky's sensors without evidence.
    Sender sender() const { return m_sender; }
    // "Betaflight: ускорения кратны 1 g", or why it is FrSky's sensors or the chosen one.
    QString evidenceText() const;
    // Forgets what the connection showed; the choice stays.
    void reset();

    // Watches every hub frame for evidence; true when the sender changed.
    bool recognise(const HubFrameSample &sample)
    {
        if (m_choice != Sender::Auto)
            return false;
        const std::optional<SenderRecognizer::Evidence> e = m_recognizer.feed(sample);
        return e && adopt(*e);
    }
    // The hub protocol's quantities the sender in effect reads otherwise:
    // what they took before it was recognised is void.
    QuantitySet rereads() const;
    // What FlightState knows beside a frame that some conventions read by.
    struct Around
    {
        const Quantity &battery;
        const Quantity &current;
        bool flying; // the model moves now, by FlightState's measure
    };
    // Takes a frame its sender means otherwise than the hub protocol: true
    // when it was taken (or dropped) here and FlightState must leave it.
    bool takeOwn(const HubFrameSample &sample, const Around &around)
    {
        return m_sender != Sender::FrSkySensors && takeControllers(sample, around);
    }
    // A hub quantity the last frame showed to have been misread until now
    // (rpm that is throttle, a percentage that is mAh), once; nothing mostly.
    std::optional<QuantityId> takeMisread()
    {
        return std::exchange(m_misread, std::nullopt);
    }
    // 0x17/0x18 as the controller's uptime rather than GPS time; true when taken.
    bool takeUptime(qint16 minuteWord, qint16 seconds, qint64 timeMs);

    // Parts a unit of 0x21: FrSky's vario sends tenths, higher-precision
    // sensors hundredths. Chosen FrSky sensors read as EdgeTX does: tenths
    // until the first part above 9, hundredths from then on
    // (radio/src/telemetry/frsky_d.cpp, 73652d0a99e51e37a0a8dc9159a3ec1ea4219ae9).
    // Recognised ones read hundredths until TenthsAfterParts parts in a
    // row stayed at 9 or below. The controllers send hundredths from the start.
    static constexpr int TenthsAfterParts = 50;
    int altitudePartsPerUnit(qint16 part);
    // Ground speed: km/h per unit of 0x11, and whether 0x19 means nothing.
    double kmhPerSpeedUnit() const;
    bool speedPartIsNoise() const;
    // 0x3A whole and 0x3B tenths (checked by the caller) in volts.
    double fasVolts(qint16 whole, qint16 part) const;
    // 0x03 in revolutions per minute; `multiplier` is the user's, for FrSky's sensors.
    double rpm(quint16 raw, double multiplier) const;
    // The position a controller sends without GPS so a radio shows heading.
    static bool isPlaceholderPosition(double latitude, double longitude);

    const Quantity &quantity(QuantityId id) const { return m_own[std::size_t(int(id) - int(First))]; }
    // Betaflight and iNav give one average cell and no sum: the lowest cell
    // and the sum for them (the sum never has a value), null for the others.
    const Quantity *cells(QuantityId id) const;
    // The mode in words, empty before any.
    QString flightModeText() const;
    // The mode as a change of it is called out, without the arming state; empty before any.
    QString flightModeCallout() const;
    // Whether the controller says it is in failsafe, for a mode value it
    // sent; nothing when its frames do not tell.
    std::optional<bool> failsafe(double modeValue) const;
    static QString fixTypeText(int fixType);

private:
    Quantity &own(QuantityId id) { return m_own[std::size_t(int(id) - int(First))]; }
    // What Betaflight's 0x03 carries: ESC rpm, or (builds without ESC
    // telemetry) the throttle command when armed, the capacity when not.
    enum class RpmMeaning { Unknown, EscRpm, Throttle };

    bool adopt(const SenderRecognizer::Evidence &e);
    bool takeControllers(const HubFrameSample &sample, const Around &around);
    bool takeBetaflight(const HubFrameSample &sample, const Around &around);
    bool takeBetaflightRpm(quint16 word, qint64 timeMs, const Around &around);
    void judgeBetaflightRpm(quint16 word, qint64 timeMs, const Around &around);
    std::optional<double> betaflightThrottle(quint16 word, bool flying) const;
    bool takeFuelDrawn(quint16 value, bool risingMeansDrawn, qint64 timeMs);
    bool takeINav(const HubFrameSample &sample);
    bool takeArduPilot(const HubFrameSample &sample);
    void takeBetaflightCell(qint16 word, const Quantity &battery, qint64 timeMs);
    void takeINavGpsState(int value, qint64 timeMs);

    Sender m_choice = Sender::Auto;
    Sender m_sender = Sender::FrSkySensors;
    const char *m_evidence = nullptr;
    SenderRecognizer m_recognizer;
    std::array<Quantity, std::size_t(OwnCount)> m_own;
    Quantity m_averageCell;
    Quantity m_noCellSum;
    FlightModeNames::Vehicle m_vehicle = FlightModeNames::Vehicle::Unknown;
    bool m_altitudeHundredths = false;
    int m_lowAltitudeParts = 0;
    int m_cellRun = 0;
    int m_cellCount = 0;
    int m_uptimeHours = 0;
    int m_lastUptimeS = -1;
    RpmMeaning m_rpmMeaning = RpmMeaning::Unknown;
    int m_restRpmWord = -1; // the connection's first 0x03 at rest; 0 once it proves nothing
    int m_throttleBandWords = 0;
    int m_lastFuel = -1;
    std::optional<QuantityId> m_misread;
};
