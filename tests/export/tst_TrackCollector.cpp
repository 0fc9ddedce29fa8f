// The track takes a point for each GPS fix the flight state takes: none for a
// fix that repeats the last point, a new segment after the fix was lost, and
// no altitude that belongs to an earlier fix.

#include "export/TrackCollector.h"
#include "flight/FlightState.h"

#include <QTest>

namespace {

struct Feed
{
    FlightState flight;
    TrackCollector track{flight, 1000000};

    void frame(int id, int value, qint64 ms)
    {
        const HubFrameSample sample{id, qint16(value), ms};
        flight.hubFrame(sample);
        track.hubFrame(sample);
    }
    // A GPS update: altitude in cm first, then the position, as the hub's GPS sends it.
    void update(qint64 ms, int latMinutes, int latFraction, std::optional<int> altitudeCm = 5012)
    {
        if (altitudeCm) {
            frame(0x01, *altitudeCm / 100, ms);
            frame(0x09, *altitudeCm % 100, ms);
        }
        frame(0x12, 3737, ms); // 37°37'
        frame(0x1A, 5000, ms);
        frame(0x13, latMinutes, ms);
        frame(0x1B, latFraction, ms);
        frame(0x22, 'E', ms);
        frame(0x23, 'N', ms);
    }
    void noFix(qint64 ms)
    {
        for (const int id : {0x12, 0x1A, 0x13, 0x1B})
            frame(id, 0, ms);
        frame(0x22, 'E', ms);
        frame(0x23, 'N', ms);
    }
};

} // namespace

class TestTrackCollector : public QObject
{
    Q_OBJECT

private slots:
    void pointsFollowTheFixes()
    {
        Feed f;
        f.update(1000, 5545, 1200);
        f.update(2000, 5545, 1300);
        f.update(3000, 5545, 1300); // the GPS repeats itself
        f.update(4000, 5545, 1400, 5100);
        f.noFix(5000);
        f.update(6000, 5545, 1400, 5100); // the same place, after a loss
        f.update(7000, 5545, 1500, std::nullopt);

        std::vector<QString> got;
        for (const TrackPoint &p : f.track.points())
            got.push_back(QStringLiteral("%1 %2 %3 %4")
                              .arg(p.utcMs - 1000000)
                              .arg((p.latitude - 55) * 60, 0, 'f', 4)
                              .arg(p.altitude ? QString::number(*p.altitude) : QStringLiteral("-"))
                              .arg(p.startsSegment ? QStringLiteral("new segment") : QString()));
        // The first fix ever and the first after a loss came after their
        // altitude had been sent without a fix; the last update sent none.
        const std::vector<QString> expected{
            QStringLiteral("1000 45.1200 - "),  QStringLiteral("2000 45.1300 50.12 "),
            QStringLiteral("4000 45.1400 51 "), QStringLiteral("6000 45.1400 - new segment"),
            QStringLiteral("7000 45.1500 - "),
        };
        QCOMPARE(got, expected);
        QCOMPARE(f.track.points().front().longitude, 37 + 37.5 / 60);
    }
};

QTEST_GUILESS_MAIN(TestTrackCollector)
#include "tst_TrackCollector.moc"
