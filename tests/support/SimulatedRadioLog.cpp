/*
 * Builds the CSV text in memory, one block of lines per session under a single header, from fixed
 * climb, cruise and battery figures. Writing to disk reuses that text and then stamps the file. An
 * empty string means success, otherwise it is the file's error.
 */
#include "SimulatedRadioLog.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr double ClimbMps = 3.0;
constexpr double CruiseM = 40.0;
constexpr double CruiseKnots = 20.0;

QByteArray line(const QDateTime &at, double heightM, double knots, double northM, double volts)
{
    // About 111 km a degree of latitude.
    const double latitude = 55.75 + northM / 111000.0;
    return at.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss.zzz")).toLatin1() + ",82," +
           QByteArray::number(heightM, 'f', 1) + ',' + QByteArray::number(knots, 'f', 0) + ',' +
           QByteArray::number(latitude, 'f', 6) + " 37.618423," + QByteArray::number(volts, 'f', 2) + ",8.0,8.1\n";
}

} // namespace

QByteArray SimulatedRadioLog::of(const QList<Session> &sessions)
{
    QByteArray text("Date,Time,RSSI,Alt(m),GSpd(kts),GPS,VFAS(V),Curr(A),TxBat(V)\n");
    for (const Session &s : sessions) {
        const qint64 lengthMs = (s.groundBeforeS + s.flightS + s.groundAfterS) * 1000LL;
        double northM = 0;
        for (qint64 t = 0; t <= lengthMs; t += LineMs) {
            const double inAirS = (t - s.groundBeforeS * 1000LL) / 1000.0;
            const bool flying = inAirS > 0 && inAirS < s.flightS;
            // The lowest of climb, cruise and descent wins: a 90 s flight reaches 40 m after 13.3
            // s, and one under 26.7 s never does.
            const double height = flying ? std::min({inAirS * ClimbMps, CruiseM, (s.flightS - inAirS) * ClimbMps}) : 0;
            const double knots = flying ? CruiseKnots : 0;
            // At 20 knots each line adds 5.14 m.
            northM += knots * 0.514 * LineMs / 1000.0;
            text += line(s.start.addMSecs(t), height, knots, northM, 16.8 - 0.01 * t / 1000.0);
        }
    }
    return text;
}

QString SimulatedRadioLog::write(const QString &path, const QList<Session> &sessions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(of(sessions)) < 0)
        return file.errorString();
    file.close();
    // Needs at least one session.
    const Session &last = sessions.last();
    const QDateTime end = last.start.addSecs(last.groundBeforeS + last.flightS + last.groundAfterS);
    // Append keeps the text, which WriteOnly alone would truncate; closing first flushed it, so no
    // later write moves the time.
    if (!file.open(QIODevice::Append) || !file.setFileTime(end, QFileDevice::FileModificationTime))
        return file.errorString();
    return {};
}
