#pragma once

#include "Sender.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

// A flight of the receiver simulator as the tests need it (FrSky's sensors
// with their edge values): the bytes in the
// writes it made, each stamped with the simulated ms, and what it says it
// sent (hub frames, link frames, each group's true values).
class SimulatedFlight
{
public:
    struct Chunk
    {
        qint64 ms;
        QByteArray bytes;
    };
    struct Frame
    {
        qint64 ms;
        int id;
        int value;
    };
    struct Link
    {
        qint64 ms;
        int a1, a2, uplinkRssi, downlinkRssi;
    };
    struct Truth
    {
        qint64 ms;
        std::string group;
        std::map<std::string, double> values;
    };

    static SimulatedFlight run(quint64 seed, qint64 durationMs);
    // The same with the simulator's walk away from home for a range check.
    static SimulatedFlight walkAway(quint64 seed, qint64 durationMs);
    // The same flight encoded by Betaflight, as the simulator's --sender betaflight.
    static SimulatedFlight betaflight(quint64 seed, qint64 durationMs);
    // The same with the sender set up as given (the simulator's --sender and its options).
    static SimulatedFlight of(quint64 seed, qint64 durationMs, const dtsim::SenderSetup &setup);

    // The same with a pack of `packMah`, whose reserve is reached in flight.
    static SimulatedFlight withPack(quint64 seed, qint64 durationMs, double packMah);

    // Every byte, in order.
    QByteArray bytes() const;
    // Writes a .dtlog capture of the chunks; an empty text when it worked.
    QString writeCapture(const QString &path, qint64 startUtcMs,
                         const QString &port = QStringLiteral("sim")) const;
    // The chunks from `fromMs` until `toMs` only, as a connection made at
    // `fromMs` of the flight and starting at `startUtcMs` would have them:
    // one side of a reconnect.
    QString writeCapture(const QString &path, qint64 startUtcMs, qint64 fromMs, qint64 toMs) const;

    std::vector<Chunk> chunks;
    std::vector<Frame> frames;
    std::vector<Link> links;
    std::vector<Truth> truths;
};
