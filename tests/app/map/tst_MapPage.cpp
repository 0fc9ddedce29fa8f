// The map page on a track of its own: it follows the model until the pilot
// drags, keeps zoom and choices in the settings, shows a replay's position
// along the whole track, and draws grid and track when it has no tiles.

#include "LoopbackTileServer.h"
#include "TemporarySettings.h"

#include "app/map/AreaDownloadDialog.h"
#include "app/map/MapCanvas.h"
#include "app/map/MapPage.h"
#include "app/map/ModelFinderPanel.h"
#include "flight/FlightState.h"
#include "flight/FlightTrack.h"
#include "map/AreaDownload.h"
#include "map/GeoQrCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// A loop around home, fed as the hub's GPS sends it.
struct Flight
{
    // Declared before the track, which is built from it: members are initialised in this order and
    // destroyed in reverse.
    FlightState state;
    FlightTrack track{state};

    // The state gets the sample before the track that was built on it, and both see the same
    // frames in the same order. The value is narrowed to 16 bits, so it has to stay below 32768;
    // the whole part of a longitude goes no higher than 18000.
    void frame(int id, int value, qint64 ms)
    {
        const HubFrameSample sample{id, qint16(value), ms};
        state.hubFrame(sample);
        track.hubFrame(sample);
    }
    // Splits degrees into the two numbers the hub sends: degrees and whole minutes run together,
    // and ten-thousandths of a minute. 55.751 has 45.06 minutes, which gives {5545, 600}. Expects
    // degrees of zero or more, as floor() would take a negative value to the next degree down.
    static std::pair<int, int> ddmm(double degrees)
    {
        const double minutes = (degrees - std::floor(degrees)) * 60;
        return {int(std::floor(degrees)) * 100 + int(minutes), int(std::lround((minutes - int(minutes)) * 10000))};
    }
    // One GPS fix as a run of frames with the same time, each coordinate sent as its whole part
    // and then its fraction. The hemispheres go last, as the character codes of the letters.
    void fix(qint64 ms, double lat, double lon, int altitude)
    {
        const auto [latWhole, latPart] = ddmm(lat);
        const auto [lonWhole, lonPart] = ddmm(lon);
        frame(0x01, altitude, ms);
        frame(0x09, 0, ms);
        frame(0x12, lonWhole, ms);
        frame(0x1A, lonPart, ms);
        frame(0x13, latWhole, ms);
        frame(0x1B, latPart, ms);
        frame(0x22, 'E', ms);
        frame(0x23, 'N', ms);
    }
    // Feeds one fix a second from 1000 ms on, so fix i has the time 1000 + i * 1000. The loop
    // starts at 55.75, 37.60, swings 0.003 degrees north and south, and reaches 37.612 at half
    // way. The altitude goes up by one with each fix, starting at 100.
    void loop(int fixes)
    {
        for (int i = 0; i < fixes; ++i) {
            // Divided by the number of fixes, so the last one stops a step short of the start and
            // does not repeat it. With 40 fixes the step is 9 degrees and the last lies at 351.
            const double a = i * 2 * M_PI / fixes;
            fix(1000 + i * 1000, 55.75 + 0.003 * std::sin(a), 37.60 + 0.006 * (1 - std::cos(a)), 100 + i);
        }
    }
};

void saveShot(MapPage &page, const char *name)
{
    // Pictures are written only when this variable names a folder; without it the function just
    // runs the pending events. A picture that cannot be written does not fail the test.
    const QByteArray folder = qgetenv("DT_MAP_SHOTS");
    QCoreApplication::processEvents(); // the pending layout, as the window's loop would run it
    if (!folder.isEmpty())
        page.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

} // namespace

// Each test builds its own page, and a flight where it needs one; the stored settings are the one
// thing they share. The page's controls are found by type and position among its children, so a
// control added to the page can shift what a test picks up.
class TestMapPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function, so settings kept by one test do not reach the
    // next.
    void init()
    {
        m_stored.clear();
        MapSettings none;
        // Has to be set: the default source loads tiles, which the replay test relies on.
        none.source = MapSettings::Source::None;
        m_stored.settings().setMap(none);
    }

    void liveFollowsTheModelUntilDragged()
    {
        Flight flight;
        flight.loop(40);
        MapPage page;
        page.useSettings(&m_stored.settings());
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.showTrack(&flight.track, false);
        page.setHome(flight.state.home());
        const qint64 lastMs = flight.track.fixes().back().timeMs;
        // A fixed clock makes the age the same in each run: 75 400 ms is 75 whole seconds, shown
        // as 1 minute 15.
        page.setLiveClock([lastMs] { return lastMs + 75'400; });
        page.refresh();
        const FlightTrack::Fix &last = flight.track.fixes().back();
        // The age is the link's: the last fix came 75 s before the clock's now.
        QStringList texts;
        for (const QLabel *label : page.finder().findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.filter(QStringLiteral("(1 мин 15 с назад)")).size() == 1, qPrintable(texts.join('|')));
        // Taken before the track grows further down: after the drag the check needs this older
        // position, not the newest one.
        const GeoPoint model(last.latitude, last.longitude);
        MapCanvas &canvas = page.canvas();
        const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
        QCOMPARE(canvas.view().toScreen(model), centre);
        QCOMPARE(page.finder().coordinatesText(), model.text());
        QCOMPARE(page.finder().uri(), GeoQrCode::uri(model));
        // Spelled out here too, since a comparison with GeoQrCode::uri() alone would not notice a
        // change in that function. Latitude comes first, both with six decimals.
        QCOMPARE(page.finder().uri(), QStringLiteral("geo:%1,%2").arg(last.latitude, 0, 'f', 6).arg(last.longitude, 0, 'f', 6));
        // The last of 40 fixes is at 351 degrees of the loop: 55.75 - 0.003 * 0.156 is about
        // 55.7495. Another number of fixes may need another prefix here.
        QVERIFY(page.finder().uri().startsWith(QLatin1String("geo:55.749")));
        // Home, set after the track, is drawn too.
        const QImage shot = canvas.grab().toImage();
        // Read two pixels below the point of home. toScreen() gives logical pixels and the picture
        // is in device pixels: at a ratio of 2, (100, 52) is read at (200, 104).
        const QPoint home = canvas.view().toScreen(*flight.state.home()).toPoint() + QPoint(0, 2);
        QCOMPARE(shot.pixelColor(home * shot.devicePixelRatio()), QColor(30, 90, 200));
        saveShot(page, "live-no-tiles");

        // A drag moves the map and ends following, kept for the next start.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, centre.toPoint());
        // Both ends are rounded the same way, so the drag is exactly 40 by 25 pixels even when the
        // centre falls on half a pixel.
        QTest::mouseMove(&canvas, centre.toPoint() + QPoint(40, 25));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, centre.toPoint() + QPoint(40, 25));
        QVERIFY(!page.findChild<QCheckBox *>()->isChecked());
        QVERIFY(!m_stored.settings().map().follow);
        // A new fix somewhere else would recentre a map that still followed; the old position has
        // to stay where the drag left it.
        flight.fix(90000, 55.751, 37.601, 120);
        page.refresh();
        QCOMPARE(canvas.view().toScreen(model), centre + QPointF(40, 25));

        // The wheel zooms around the pointer and the zoom is kept.
        const int zoom = canvas.view().zoom();
        // An angle of 120 is one notch of a common wheel, and one notch has to give one zoom step.
        QWheelEvent wheel(centre, canvas.mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&canvas, &wheel);
        QCOMPARE(canvas.view().zoom(), zoom + 1);
        QCOMPARE(m_stored.settings().map().zoom, zoom + 1);
    }

    void noTilesSaysSoAndStillDraws()
    {
        Flight flight;
        flight.loop(40);
        MapPage page;
        page.useSettings(&m_stored.settings());
        page.resize(700, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.showTrack(&flight.track, false);
        page.refresh();
        // grab() paints the canvas, so lastResult() below tells of this very picture.
        const QImage shot = page.canvas().grab().toImage();
        QCOMPARE(page.canvas().lastResult().missingLine, QStringLiteral("Подложка не выбрана: сетка вместо карты"));
        QCOMPARE(page.canvas().lastResult().tilesShown, 0);
        // The model's marker (red) is drawn at the centre.
        const QPoint centre(page.canvas().width() / 2, page.canvas().height() / 2);
        // Following is on by default, so the newest fix sits in the middle.
        QCOMPARE(shot.pixelColor(centre * shot.devicePixelRatio()), QColor(215, 30, 30));
    }

    void replayMovesAlongTheWholeTrack()
    {
        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        // The source is left at its default, which is the one that loads from urlTemplate.
        MapSettings online;
        online.urlTemplate = server.urlTemplate();
        // Off, so the view is not centred on the model: the check below wants the whole loop on
        // the canvas.
        online.follow = false;
        m_stored.settings().setMap(online);
        Flight flight;
        flight.loop(120);
        MapPage page;
        page.useSettings(&m_stored.settings());
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.showTrack(&flight.track, true);
        page.setReplayPosition(30500);
        page.refresh();
        // The replay stands at 30500, between the fixes at 30000 and 31000, and the earlier one
        // counts. Index 29 has the time 1000 + 29 * 1000 = 30000.
        const FlightTrack::Fix &at = flight.track.fixes()[29];
        QCOMPARE(at.timeMs, 30000);
        QCOMPARE(page.finder().coordinatesText(), GeoPoint(at.latitude, at.longitude).text());
        // The whole loop is in view.
        MapCanvas &canvas = page.canvas();
        for (const FlightTrack::Fix &fix : flight.track.fixes())
            QVERIFY(canvas.rect().contains(canvas.view().toScreen(GeoPoint(fix.latitude, fix.longitude)).toPoint()));
        // Runs the event loop until both hold. An empty queue is not enough: the canvas also has
        // to be painted again with the tiles that came.
        QTRY_VERIFY(page.tiles().pendingCount() == 0 && canvas.lastResult().tilesMissing == 0);
        // Without this a picture that wanted no tiles at all would pass the check above.
        QVERIFY(canvas.lastResult().tilesShown > 0);
        // value(0) gives an empty entry when no request came, so the check fails instead of
        // reading past the list.
        QVERIFY(server.userAgents().value(0).startsWith("dtelemetry/"));
        saveShot(page, "replay-tiles");
    }

    void sourceChoiceIsKept()
    {
        MapPage page;
        page.useSettings(&m_stored.settings());
        // The colouring box comes first among the page's combo boxes and the source box second.
        auto *choice = page.findChildren<QComboBox *>().at(1);
        QCOMPARE(choice->currentText(), QStringLiteral("Без подложки"));
        choice->setCurrentIndex(0);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test sends it itself.
        emit choice->activated(0);
        QCOMPARE(m_stored.settings().map().source, MapSettings::Source::Online);
        QCOMPARE(m_stored.settings().map().urlTemplate, QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
        auto *colouring = page.findChildren<QComboBox *>().at(0);
        // Here the change of index is enough for the choice to be stored; no activated() is sent.
        colouring->setCurrentIndex(1);
        QCOMPARE(m_stored.settings().map().colouring, MapSettings::Colouring::Signal);
    }

    void areaDialogRefusesOsmAndSavesFromOthers()
    {
        const QRectF area(0.6, 0.3, 0.0001, 0.0001);
        AreaDownloadDialog refused(QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"), area, 14);
        QVERIFY(refused.statusText().startsWith(QStringLiteral("Серверы OpenStreetMap не разрешают")));
        // The first button found is the download one, as the text check on the second dialog
        // shows.
        QVERIFY(!refused.findChild<QPushButton *>()->isEnabled());

        LoopbackTileServer server(LoopbackTileServer::Mode::Tiles);
        // Declared before the dialog, so the dialog is destroyed before the folder it writes to is
        // removed.
        QTemporaryDir dir;
        AreaDownloadDialog dialog(server.urlTemplate(), area, 14);
        // Opened at zoom 14, the dialog offers zooms 14 to 16, and the expected count is worked
        // out for the same range.
        QCOMPARE(dialog.statusText(), QStringLiteral("Плиток: %1").arg(AreaDownload::tileCount(area, 14, 16)));
        dialog.setTargetFile(dir.filePath("field.mbtiles"));
        QSignalSpy saved(&dialog, &AreaDownloadDialog::saved);
        QPushButton *start = dialog.findChildren<QPushButton *>().at(0);
        QCOMPARE(start->text(), QStringLiteral("Скачать"));
        start->click();
        // wait() looks for a signal sent after it is called, so the download has to finish through
        // the event loop and not inside click().
        QVERIFY(saved.wait(10000));
        QCOMPARE(saved.at(0).at(0).toString(), dir.filePath("field.mbtiles"));
        QCOMPARE(dialog.statusText(), QStringLiteral("Готово: %1").arg(dir.filePath("field.mbtiles")));
    }

private:
    // One object for the whole run, emptied by init() before each test.
    TemporarySettings m_stored;
};

QTEST_MAIN(TestMapPage)
#include "tst_MapPage.moc"
