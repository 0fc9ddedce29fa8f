#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A radio's CSV log as EdgeTX writes it with a clock: one line each half
// second, every session appended to the same file without a new header.
// Each session stands on the ground, climbs, cruises, comes down and
// stands again, so its flight's truth is known.
class SimulatedRadioLog
{
public:
    static constexpr qint64 LineMs = 500;

    struct Session
    {
        QDateTime start; // the radio's clock: local time
        int groundBeforeS = 10;
        int flightS = 90;
        int groundAfterS = 30;

        qint64 takeOffMs() const { return start.toMSecsSinceEpoch() + groundBeforeS * 1000LL; }
        qint64 landingMs() const { return takeOffMs() + flightS * 1000LL; }
    };

    static QByteArray of(const QList<Session> &sessions);
    // The file's time is set to its last line's, as a radio leaves it.
    static QString write(const QString &path, const QList<Session> &sessions);
};
