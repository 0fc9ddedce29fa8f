#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// One flight found in the captures: when, where in them, and what it came to.
// Values without data stay empty.
struct FoundFlight
{
    // In the capture it began in, from that capture's first record.
    qint64 startMs = 0;
    // In the capture it ended in (a later one when it ran across a reconnect).
    qint64 endMs = 0;
    qint64 startUtcMs = 0;
    qint64 endUtcMs = 0;
    // Begun and ended by the sender's arming, not by the model's movement.
    bool byArming = false;
    // How many captures it runs across.
    int pieces = 1;
    // SenderNames::key of the sender recognised.
    QString sender;
    int cellCount = 0;
    std::optional<double> maxHeightM;
    std::optional<double> maxDistanceM;
    std::optional<double> topSpeedKmh;
    // The model's receiver hearing the transmitter.
    std::optional<int> minRssi;
    // The radio's module hearing the model's telemetry.
    std::optional<int> minTxRssi;
    std::optional<double> minCellV;
    double mAh = 0;
    // The names of the alarms raised, each once, in the order first raised.
    QStringList alarms;

    qint64 durationMs() const { return endUtcMs - startUtcMs; }
    // "Betaflight 4S": what the pilot is offered as the model's name.
    QString suggestedModel() const;
};
