// The pilot's own GPS: NMEA sentences through Qt Positioning move the pilot,
// the map draws a second marker there and "Где модель" measures from it.

#include "NmeaSentence.h"

#include "app/map/MapPage.h"
#include "app/map/ModelFinderPanel.h"
#include "app/map/MapCanvas.h"
#include "app/map/PilotPosition.h"
#include "flight/FlightState.h"
#include "flight/FlightTrack.h"

#include <QBuffer>
#include <QLabel>
#include <QNmeaPositionInfoSource>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestPilotPosition : public QObject
{
    Q_OBJECT
private slots:
    // Qt Positioning hides its NMEA plugin from Qt Test runs (its metadata
    // says "Testable": false, read against QT_QTESTLIB_RUNNING), and then no
    // source at all would be made; these tests want the real plugin.
    void initTestCase() { qunsetenv("QT_QTESTLIB_RUNNING"); }

    void nmeaMovesThePilot()
    {
        QBuffer log;
        log.setData(NmeaSentence::of("GPRMC,120000.00,A,5545.0000,N,03736.0000,E,0.0,0.0,030127,,,A") +
                    NmeaSentence::of("GPRMC,120000.20,A,5545.0600,N,03736.1200,E,0.0,0.0,030127,,,A") +
                    NmeaSentence::of("GPRMC,120000.40,A,5545.0600,N,03736.1200,E,0.0,0.0,030127,,,A"));
        log.open(QIODevice::ReadOnly);
        auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        source->setDevice(&log);
        PilotPosition pilot(source);
        QSignalSpy moved(&pilot, &PilotPosition::moved);
        QTRY_VERIFY_WITH_TIMEOUT(moved.size() >= 2, 5000);
        QVERIFY(pilot.position());
        QCOMPARE(qRound(pilot.position()->latitude() * 1e4), qRound((55 + 45.06 / 60) * 1e4));
        QCOMPARE(qRound(pilot.position()->longitude() * 1e4), qRound((37 + 36.12 / 60) * 1e4));

        // One fix of the model 5545.0000 N 03736.1200 E, as the hub sends it.
        FlightState state;
        FlightTrack track(state);
        for (const auto &[id, value] : std::initializer_list<std::pair<int, int>>{
                 {0x12, 3736}, {0x1A, 1200}, {0x13, 5545}, {0x1B, 0}, {0x22, 'E'}, {0x23, 'N'}}) {
            const HubFrameSample sample{id, qint16(value), 1000};
            state.hubFrame(sample);
            track.hubFrame(sample);
        }
        QCOMPARE(track.fixes().size(), std::size_t(1));
        MapPage page;
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setHome(GeoPoint(55.75, 37.60));
        page.setPilot(pilot.position());
        page.showTrack(&track, false);
        page.refresh();
        QStringList texts;
        for (const QLabel *label : page.finder().findChildren<QLabel *>())
            texts << label->text();
        // 0.06' north of the model: 111 m, so the model lies due south of the pilot.
        QVERIFY2(texts.contains(QStringLiteral("От пилота: 111 м, азимут 180° (Ю)")), qPrintable(texts.join('|')));
        const QImage shot = page.canvas().grab().toImage();
        const QPoint at = page.canvas().view().toScreen(*pilot.position()).toPoint();
        QCOMPARE(shot.pixelColor(at * shot.devicePixelRatio()), QColor(20, 150, 60));
    }

    void noSuchSourceIsNoPilot()
    {
        // A socket nobody listens on still makes a source; an unknown kind makes none.
        QVERIFY(!PilotPosition::create(QStringLiteral("carrier-pigeon:")));
        QVERIFY(!PilotPosition::create(QStringLiteral("source:carrier-pigeon")));
        std::unique_ptr<PilotPosition> socket(PilotPosition::create(QStringLiteral("socket://127.0.0.1:1")));
        QVERIFY(socket);
        QVERIFY(PilotPosition::availableSources().contains(QStringLiteral("nmea")));
    }
};

QTEST_MAIN(TestPilotPosition)
#include "tst_PilotPosition.moc"
