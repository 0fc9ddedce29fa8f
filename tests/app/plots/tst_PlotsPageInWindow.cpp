/*
 * Checks the plots page inside the real main window, with telemetry that takes the application's
 * own path: chunks of a SimulatedFlight are decoded by the window's session into its series, or a
 * capture written from such a flight is replayed. The page then draws either the live series or
 * the recording's, and the tests compare its ranges, curves, cursor and table with what the
 * session holds. ShownWindow gives a test its own settings and brings the plots page to the front,
 * while replayFlight starts a replay. A temporary folder holding a capture is declared before the
 * window so that it is removed after it.
 */
#include "app/plots/PlotStack.h"
#include "app/plots/PlotsPage.h"
#include "app/plots/RangeCheckView.h"
#include "SimulatedFlight.h"
#include "app/shell/TfrmMain.h"
#include "TemporarySettings.h"
#include "series/RangeCheckReport.h"
#include "series/SeriesIds.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <cmath>

namespace {

using Range = std::pair<qint64, qint64>;

// The window with its plots page shown, on settings of its own unless given
// those of an earlier start.
struct ShownWindow
{
    // Declared before the window, which is built on these settings and must be destroyed before
    // them. It exists even when `stored` is given, but is then not used.
    TemporarySettings own;
    TfrmMain window;
    PlotsPage *page;
    PlotStack *plots;

    // The members are filled in their declared order: the window first, then the page found in it,
    // then the plots found in the page.
    explicit ShownWindow(AppSettings *stored = nullptr)
        : window(stored ? *stored : own.settings()), page(window.findChild<PlotsPage *>()),
          plots(page->findChild<PlotStack *>())
    {
        // The page has to be the current tab: a hidden one does not follow new samples.
        window.findChild<QTabWidget *>(QStringLiteral("pgPages"))->setCurrentWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Bytes as the reader hands them over, each chunk stamped with its ms; from `fromMs` on.
    void feed(const SimulatedFlight &flight, qint64 fromMs = 0, qint64 toMs = -1)
    {
        for (const SimulatedFlight::Chunk &chunk : flight.chunks) {
            // The start is included and the end is not, so two calls that meet at the same
            // millisecond neither lose nor repeat a chunk. A negative end means no end.
            if (chunk.ms >= fromMs && (toMs < 0 || chunk.ms < toMs))
                window.session().decodeStampedChunk(chunk.bytes, chunk.ms);
        }
        // One drawing after all chunks, so the checks need not wait for the timer.
        page->refresh();
    }
};

// Replays the simulator's flight of `ms`, written as a capture in `dir`; the error's text, or empty.
QString replayFlight(ShownWindow &shown, const QTemporaryDir &dir, qint64 ms)
{
    const QString capture = dir.filePath(QStringLiteral("flight.dtlog"));
    const QString written = SimulatedFlight::run(2, ms).writeCapture(capture, 1'765'000'000'000);
    // The flight could not be written, so there is nothing to replay and the reason goes back to
    // the caller.
    if (!written.isEmpty())
        return written;
    QString error;
    // An error comes back as text rather than as false, so comparing the result with an empty
    // string prints the reason when a test fails.
    return shown.window.session().startReplay(capture, &error) ? QString() : error;
}

} // namespace

class TestPlotsPageInWindow : public QObject
{
    Q_OBJECT

private slots:
    // Each window has settings of its own, so the defaults apply and nothing reaches the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void pageAfterTheInstruments();
    void defaultPlotsOfASimulatedFlight();
    void longRecordingTurnsWholeWhenDecoded();
    void followLiveLeavesOnZoomAndComesBack();
    void lostLinkIsAGap();
    void rangeCheckOfAWalkAway();
    void replayShowsTheWholeFlightAndSeekMovesTheCursor();
    void choicesAreKept();
    void statisticsFitTheWindow_data();
    void statisticsFitTheWindow();
    void replayFollowsItsPosition();
};

void TestPlotsPageInWindow::pageAfterTheInstruments()
{
    ShownWindow shown;
    auto *pages = shown.window.findChild<QTabWidget *>(QStringLiteral("pgPages"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Приборы"));
    // Looked up by the widget, so the title and the page itself are both known to sit at place 3.
    QCOMPARE(pages->indexOf(shown.page), 3);
    QCOMPARE(pages->tabText(3), QStringLiteral("Графики"));
    QVERIFY(shown.page->findChild<QPushButton *>(QStringLiteral("btnSavePlots")));
}

void TestPlotsPageInWindow::defaultPlotsOfASimulatedFlight()
{
    ShownWindow shown;
    shown.feed(SimulatedFlight::run(1, 120'000));
    PlotsPage &page = *shown.page;
    QCOMPARE(page.plotCount(), 3);
    QCOMPARE(page.plotSeries(0), (QStringList{SeriesIds::UplinkRssi, SeriesIds::DownlinkRssi}));
    QCOMPARE(page.plotSeries(1), (QStringList{SeriesIds::BatteryVoltage, SeriesIds::LowestCell}));
    QCOMPARE(page.plotSeries(2), (QStringList{SeriesIds::Altitude, SeriesIds::GroundSpeed}));
    for (int plot = 0; plot < 3; ++plot) {
        for (int curve = 0; curve < 2; ++curve)
            // Two points a pixel column: two minutes of the last five fill some 40% of the width.
            QVERIFY2(shown.plots->curveGraph(plot, curve)->dataCount() >
                         shown.plots->axisRect(plot)->width() / 2,
                     qPrintable(QStringLiteral("plot %1, curve %2").arg(plot).arg(curve)));
    }
    // Every quantity can be chosen: the flight's, the link's and the record's values.
    QStringList rows;
    const auto *chooser = page.findChild<QTreeWidget *>(QStringLiteral("treePlotSeries"));
    // The names are compared as the user reads them, in the first column of the list.
    for (int row = 0; row < chooser->topLevelItemCount(); ++row)
        rows << chooser->topLevelItem(row)->text(0);
    for (const QString &row :
         {QStringLiteral("RSSI модели"), QStringLiteral("A1"), QStringLiteral("Расстояние до дома, м"),
          QStringLiteral("Ток, А"), QStringLiteral("Запись: Высота (0x10)"),
          QStringLiteral("Запись: Амперы (0x28)")})
        QVERIFY2(rows.contains(row), qPrintable(row + QStringLiteral(" not in ") + rows.join(u'|')));
}

void TestPlotsPageInWindow::followLiveLeavesOnZoomAndComesBack()
{
    ShownWindow shown;
    // Seven minutes, of which the first 400 seconds are fed now and the last twenty held back to
    // arrive after the zoom.
    const SimulatedFlight flight = SimulatedFlight::run(3, 420'000);
    shown.feed(flight, 0, 400'000);
    PlotsPage &page = *shown.page;
    // The expected ranges are built from the store's newest time, since the last decoded sample
    // need not fall on the last millisecond of the flight.
    const qint64 last = *shown.window.session().series().store().lastTimeMs();
    QVERIFY(page.isFollowingLive());
    QCOMPARE(page.visibleRange(), Range(last + 1 - 5 * 60'000, last + 1));

    const QPoint centre = shown.plots->axisRect(0)->rect().center();
    QWheelEvent wheel(centre, shown.plots->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(shown.plots, &wheel);
    QVERIFY(!page.isFollowingLive());
    const Range zoomed = page.visibleRange();
    // Turning the wheel forward zooms in, so less than the five minutes remain.
    QVERIFY(zoomed.second - zoomed.first < 5 * 60'000);

    // Decodes the remaining twenty seconds and refreshes, which must not shift a range the user
    // has chosen.
    shown.feed(flight, 400'000);
    QCOMPARE(page.visibleRange(), zoomed);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnFollowLive")), Qt::LeftButton);
    QVERIFY(page.isFollowingLive());
    const qint64 newest = *shown.window.session().series().store().lastTimeMs();
    // Shows that samples did arrive meanwhile; without them the unchanged range above would prove
    // nothing.
    QVERIFY(newest > last);
    QCOMPARE(page.visibleRange(), Range(newest + 1 - 5 * 60'000, newest + 1));
}

// Twenty seconds of the stream lost: the signal strength's curve breaks there
// and the cursor in the gap shows no value.
void TestPlotsPageInWindow::lostLinkIsAGap()
{
    ShownWindow shown;
    const SimulatedFlight flight = SimulatedFlight::run(5, 90'000);
    shown.feed(flight, 0, 40'000);
    // Chunks stamped from 40,000 up to but not including 60,000 ms are never decoded, as if the
    // link had been down.
    shown.feed(flight, 60'000);
    PlotsPage &page = *shown.page;
    page.showRange(0, 90'000);

    QList<double> breaks;
    const QCPGraph *uplink = shown.plots->curveGraph(0, 0);
    for (auto it = uplink->data()->constBegin(); it != uplink->data()->constEnd(); ++it) {
        if (std::isnan(it->value))
            breaks << it->key;
    }
    // Graph keys are seconds after this origin, while the gap is known in milliseconds. With an
    // origin of 1000, say, the break has to lie between 39 and 59.5 s.
    const qint64 origin = shown.plots->originMs();
    QCOMPARE(breaks.size(), 1);
    QVERIFY2(breaks[0] > (40'000 - origin) / 1000.0 && breaks[0] < (60'000 - origin) / 1000.0 + 0.5,
             qPrintable(QString::number(breaks[0])));
    const Series &series = shown.window.session().series().store().series(
        shown.window.session().series().store().indexOf(SeriesIds::UplinkRssi));
    // The middle of the gap must give no value instead of repeating the last one heard, while a
    // time well before the gap must give one.
    QVERIFY(!series.valueAtTime(50'000));
    QVERIFY(series.valueAtTime(30'000));
}

// Every link frame with a fresh fix is a point; the findings are the report's.
void TestPlotsPageInWindow::rangeCheckOfAWalkAway()
{
    ShownWindow shown;
    shown.feed(SimulatedFlight::walkAway(7, 300'000));
    auto *tabs = shown.page->findChild<QTabWidget *>(QStringLiteral("tabPlots"));
    auto *view = shown.page->findChild<RangeCheckView *>();
    // The current tab also decides what savePicture writes further down.
    tabs->setCurrentWidget(view);
    const RangeCheckReport &report = shown.window.session().series().rangeCheck();
    // More than 8000 points in 300 seconds is over 26 a second, so the points are not thinned out
    // to, say, one a second.
    QVERIFY(report.points().size() > 8000);
    // The walk has to go far enough for this finding to exist, or the text compared next would
    // lack it.
    QVERIFY(report.downlinkFirstBelowM());
    QCOMPARE(view->findings(), report.text());
    // Both graphs take one point from each point of the report, so neither may drop or merge any.
    QCOMPARE(view->plot()->graph(0)->dataCount(), int(report.points().size()));
    QCOMPARE(view->plot()->graph(1)->dataCount(), int(report.points().size()));
    // Its legend covers none of the points.
    view->plot()->replot();
    QVERIFY(!view->plot()->legend->outerRect().intersects(view->plot()->axisRect()->rect()));
    QVERIFY(view->plot()->rect().contains(view->plot()->legend->outerRect()));

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("range.png"));
    QVERIFY(shown.page->savePicture(picture));
    // With the range check in front, the picture is that plot alone, at its exact size.
    QCOMPARE(QImage(picture).size(), view->plot()->size());
}

void TestPlotsPageInWindow::replayShowsTheWholeFlightAndSeekMovesTheCursor()
{
    // Removed after the window is gone, because locals are destroyed in reverse order.
    QTemporaryDir dir;
    ShownWindow shown;
    QCOMPARE(replayFlight(shown, dir, 90'000), QString());
    PlotsPage &page = *shown.page;
    QVERIFY(page.showsWholeRecording());
    // The recording has a store separate from the session's live one, which fills only as the
    // replay plays.
    const SeriesStore &recording = shown.window.session().recordingSeries()->store();
    QVERIFY(*recording.lastTimeMs() > 89'000);
    page.refresh();
    // The whole flight before the replay has played it.
    QVERIFY(shown.window.session().replay()->positionMs() < 1000);
    QCOMPARE(page.visibleRange(), Range(*recording.firstTimeMs(), *recording.lastTimeMs() + 1));
    QVERIFY(shown.plots->curveGraph(0, 0)->dataCount() > 100);

    ReplaySource *replay = shown.window.session().replay();
    // Stopped first, so the position stays where the seek puts it while the label is read.
    replay->pause();
    // Half a second past the minute: the label drops the fraction, and a first sample slightly
    // after zero does not change the second shown.
    replay->seek(60'500);
    replay->finishSeek();
    const auto *cursor = page.findChild<QLabel *>(QStringLiteral("lblPlotCursor"));
    QVERIFY2(cursor->text().startsWith(QStringLiteral("0:01:00 — RSSI модели: ")),
             qPrintable(cursor->text()));
    // Backwards this time; the cursor has to follow in both directions, and without a refresh from
    // the test.
    replay->seek(30'500);
    replay->finishSeek();
    QVERIFY2(cursor->text().startsWith(QStringLiteral("0:00:30 — ")), qPrintable(cursor->text()));

    shown.window.session().endReplay();
    // Once the replay has ended the page must leave the recording.
    QVERIFY(!page.showsWholeRecording());
}

// A long recording opens at once and plays; the plots show what it has
// played, with the progress of its decoding below, and then the whole flight.
void TestPlotsPageInWindow::longRecordingTurnsWholeWhenDecoded()
{
    QTemporaryDir dir;
    ShownWindow shown;
    // Zero bytes as the limit makes even this short capture load in the background. It has to be
    // set before the replay starts.
    shown.window.session().setBackgroundLoadFromBytes(0);
    // Connected before the start, so that no early progress signal is missed.
    QSignalSpy progress(&shown.window.session(), &TelemetrySession::recordingSeriesProgress);
    QCOMPARE(replayFlight(shown, dir, 90'000), QString());
    PlotsPage &page = *shown.page;
    // Checked before the event loop runs again; the wait below then lets the decoding finish and
    // the page switch over.
    QVERIFY(!page.showsWholeRecording());
    QTRY_VERIFY(page.showsWholeRecording());
    QVERIFY(!progress.isEmpty());
    // The progress message must be gone when the decoding is done, not left standing.
    QVERIFY(shown.window.statusBar()->currentMessage().isEmpty());
    const SeriesStore &recording = shown.window.session().recordingSeries()->store();
    page.refresh();
    QCOMPARE(page.visibleRange(), Range(*recording.firstTimeMs(), *recording.lastTimeMs() + 1));

    ReplaySource *replay = shown.window.session().replay();
    replay->pause();
    replay->seek(60'500);
    replay->finishSeek();
    const auto *cursor = page.findChild<QLabel *>(QStringLiteral("lblPlotCursor"));
    QVERIFY2(cursor->text().startsWith(QStringLiteral("0:01:00 — ")), qPrintable(cursor->text()));
}

void TestPlotsPageInWindow::choicesAreKept()
{
    // Lives outside the inner block, so the settings file is still there for the second window.
    TemporarySettings stored;
    {
        // The block closes this window completely before the next one reads the settings.
        ShownWindow shown(&stored.settings());
        shown.page->setPlotCount(2);
        shown.page->setPlotSeries(1, {SeriesIds::A1, SeriesIds::A2});
        shown.page->setLiveWindowMs(15 * 60'000);
        auto *window = shown.page->findChild<QComboBox *>(QStringLiteral("cmbLiveWindow"));
        // Qt sends `activated` only when the user picks an entry, not when code changes the
        // selection, so the test sends it to stand for that choice.
        window->activated(window->currentIndex());
    }
    // A new object on the same file, as at the next start, so a choice counts only if it reached
    // the file.
    AppSettings nextStart(stored.fileName());
    ShownWindow again(&nextStart);
    QCOMPARE(again.page->plotCount(), 2);
    QCOMPARE(again.page->plotSeries(1), (QStringList{SeriesIds::A1, SeriesIds::A2}));
    QCOMPARE(again.page->liveWindowMs(), 15 * 60'000);
    // Reads the stored key itself, so renaming it, which would lose users' choices, is noticed
    // too.
    QCOMPARE(stored.stored(QStringLiteral("plots/count")).toInt(), 2);
}


void TestPlotsPageInWindow::statisticsFitTheWindow_data()
{
    QTest::addColumn<QSize>("size"); // none: the window's own
    QTest::addColumn<int>("plots");
    // A default QSize is invalid, and the test then leaves the window at the size it opens with.
    QTest::newRow("default size") << QSize() << 3;
    QTest::newRow("1366x768") << QSize(1366, 740) << 3;
    QTest::newRow("default size, eight rows") << QSize() << 4;
}

// Every row and column of the statistics in view, none behind a scroll bar.
void TestPlotsPageInWindow::statisticsFitTheWindow()
{
    QFETCH(QSize, size);
    QFETCH(int, plots);
    ShownWindow shown;
    if (size.isValid())
        shown.window.resize(size);
    shown.feed(SimulatedFlight::run(1, 60'000));
    if (plots == 4) {
        shown.page->setPlotCount(4);
        // The fourth plot's two curves turn six rows into eight.
        shown.page->setPlotSeries(3, {SeriesIds::A1, SeriesIds::A2});
    }
    // The new size has to reach the layout before the refresh fills the table; the second pass
    // then handles whatever events the refresh has posted.
    QCoreApplication::processEvents();
    shown.page->refresh();
    QCoreApplication::processEvents();
    const auto *table = shown.page->findChild<QTableWidget *>(QStringLiteral("tblPlotStatistics"));
    QCOMPARE(table->rowCount(), plots == 4 ? 8 : 6);
    const QRect viewport = table->viewport()->rect();
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            // Measured from the viewport's corner, so a cell that is scrolled away or cut off
            // reaches outside the viewport's rectangle and fails the check.
            const QRect cell = table->visualRect(table->model()->index(r, c));
            QVERIFY2(viewport.contains(cell),
                     qPrintable(QStringLiteral("row %1, column %2: %3,%4 %5x%6 in %7x%8")
                                    .arg(r)
                                    .arg(c)
                                    .arg(cell.x())
                                    .arg(cell.y())
                                    .arg(cell.width())
                                    .arg(cell.height())
                                    .arg(viewport.width())
                                    .arg(viewport.height())));
        }
    }
    // The table itself is inside the page, and the page inside the window.
    const QRect inPage(table->mapTo(shown.page, QPoint()), table->size());
    QVERIFY(shown.page->rect().contains(inPage));
    QVERIFY(shown.window.rect().contains(QRect(shown.page->mapTo(&shown.window, QPoint()), shown.page->size())));
    // The choice of curves keeps some rows of its own.
    const auto *chooser = shown.page->findChild<QTreeWidget *>(QStringLiteral("treePlotSeries"));
    // The table must not get its space by squeezing the list of curves: at least three rows'
    // height has to remain there.
    QVERIFY2(chooser->viewport()->height() >= 3 * table->verticalHeader()->defaultSectionSize(),
             qPrintable(QString::number(chooser->viewport()->height())));
}

// "Показывать последние 1 мин" with "Следить": the minute up to the replay's position.
void TestPlotsPageInWindow::replayFollowsItsPosition()
{
    QTemporaryDir dir;
    ShownWindow shown;
    QCOMPARE(replayFlight(shown, dir, 180'000), QString());
    PlotsPage &page = *shown.page;
    QVERIFY(page.showsWholeRecording());
    page.setLiveWindowMs(60'000);
    ReplaySource *replay = shown.window.session().replay();
    replay->pause();
    // Forward and then back. Both positions lie past the first minute, where the window no longer
    // stands still at the start of the recording.
    for (const qint64 to : {150'500, 90'500}) {
        replay->seek(to);
        replay->finishSeek();
        page.refresh();
        // Read back from the replay instead of assumed to equal `to`, since the page follows the
        // actual position. For 90,500 the range is 30,501 to 90,501.
        const qint64 position = replay->positionMs();
        QCOMPARE(page.visibleRange(), Range(position + 1 - 60'000, position + 1));
    }
    const SeriesStore &recording = shown.window.session().recordingSeries()->store();
    // Zero stands for the whole recording, and the new range must apply at once, without a refresh
    // and wherever the paused position is.
    page.setLiveWindowMs(0);
    QCOMPARE(page.visibleRange(), Range(*recording.firstTimeMs(), *recording.lastTimeMs() + 1));
}

QTEST_MAIN(TestPlotsPageInWindow)
#include "tst_PlotsPageInWindow.moc"
