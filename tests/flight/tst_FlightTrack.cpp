// The map's track: a fix for each GPS update with a fix, coloured by the
// height and signal it had then, and found by time for a replay's position.

#include "flight/FlightState.h"
#include "flight/FlightTrack.h"

#include <QTest>

#include <cmath>

namespace {

struct Feed
{
    FlightState flight;
    FlightTrack track{flight};

    void frame(int id, int value, qint64 ms)
    {
        const HubFrameSample sample{id, qint16(value), ms};
        flight.hubFrame(sample);
        track.hubFrame(sample);
    }
    void link(int downlinkRssi, qint64 ms)
    {
        const LinkFrameSample sample{0, 0, 100, downlinkRssi, ms};
        flight.linkFrame(sample);
        track.linkFrame(sample);
    }
    void update(qint64 ms, int latFraction, int altitudeM)
    {
        frame(0x01, altitudeM, ms);
        frame(0x09, 0, ms);
        frame(0x14, 90, ms); // course 90.5°
        frame(0x1C, 50, ms);
        frame(0x12, 3737, ms);
        frame(0x1A, 5000, ms);
        frame(0x13, 5545, ms);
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

class TestFlightTrack : public QObject
{
    Q_OBJECT

private slots:
    void fixesCarryHeightCourseAndSignal()
    {
        Feed f;
        f.link(80, 500);
        f.update(1000, 1200, 100);
        f.update(2000, 1300, 130);
        f.update(2500, 1300, 150);
        f.link(40, 2500);
        f.noFix(3000);
        f.update(4000, 1300, 110); // the same place again: the map still moves its model there
        const auto &fixes = f.track.fixes();
        QCOMPARE(fixes.size(), std::size_t(4));
        QCOMPARE(fixes[2].altitude, 20.0f);
        QCOMPARE(fixes[0].timeMs, 1000);
        QCOMPARE(fixes[3].timeMs, 4000);
        QCOMPARE(fixes[1].latitude, 55 + 45.13 / 60);
        QCOMPARE(fixes[1].longitude, 37 + 37.5 / 60);
        // Height above home: the GPS altitude counts once there is a fix, and
        // the first one after it is home's; one sent while the fix was lost is dropped
        // by the flight state, and the height from before the loss is not this fix's.
        QVERIFY(std::isnan(fixes[0].altitude));
        QCOMPARE(fixes[1].altitude + 1, 1.0f);
        QVERIFY(std::isnan(fixes[3].altitude));
        QVERIFY(std::isnan(fixes[0].course)); // sent before the first fix
        QCOMPARE(fixes[1].course, 90.5f);
        QCOMPARE(fixes[0].rssi, 80.0f);
        QCOMPARE(fixes[2].rssi, 80.0f);
        QCOMPARE(fixes[3].rssi, 40.0f);
        QVERIFY(!fixes[0].afterLoss && !fixes[1].afterLoss && !fixes[2].afterLoss);
        QVERIFY(fixes[3].afterLoss);
    }

    void noSignalYetIsNone()
    {
        Feed f;
        f.update(1000, 1200, 100);
        QVERIFY(std::isnan(f.track.fixes().front().rssi));
    }

    void indexAt_data()
    {
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<int>("index");
        QTest::newRow("before the first") << qint64(999) << -1;
        QTest::newRow("at the first") << qint64(1000) << 0;
        QTest::newRow("between") << qint64(1999) << 0;
        QTest::newRow("at the second") << qint64(2000) << 1;
        QTest::newRow("after the last") << qint64(99999) << 2;
    }
    void indexAt()
    {
        QFETCH(qint64, timeMs);
        QFETCH(int, index);
        Feed f;
        f.update(1000, 1200, 100);
        f.update(2000, 1300, 100);
        f.update(3000, 1400, 100);
        QCOMPARE(f.track.indexAt(timeMs), index);
    }

    void clearStartsAgainAndTellsTheView()
    {
        Feed f;
        f.update(1000, 1200, 100);
        const quint64 before = f.track.revision();
        f.track.clear();
        QVERIFY(f.track.revision() != before);
        QVERIFY(f.track.fixes().empty());
        QCOMPARE(f.track.indexAt(5000), -1);
    }
};

QTEST_GUILESS_MAIN(TestFlightTrack)
#include "tst_FlightTrack.moc"
