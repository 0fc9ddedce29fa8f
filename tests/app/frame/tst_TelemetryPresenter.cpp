/*
 * Drives a TelemetryPresenter against real widgets and checks what reaches them, and when. Each
 * test builds its own window, reports values, then either lets the event loop bring the repaint or
 * calls flushViews to have it at once. Signal spies count repaints where timing matters; the other
 * tests read the widgets' text.
 */
#include "app/frame/MainWindowUi.h"
#include "app/frame/TelemetryPresenter.h"
#include "app/widgets/CompactTextView.h"
#include "decode/LinkStatus.h"
#include "output/TelemetryTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>

// The presenter keeps reports as pending state and paints them together: a
// burst of reports is one repaint showing the latest of each, and nothing
// reported is lost or shown twice.
class TestTelemetryPresenter : public QObject
{
    Q_OBJECT

    struct Window
    {
        QMainWindow main;
        MainWindowUi ui;
        TelemetryTableModel table;
        // Declared last so that it is destroyed first, while the widgets and the table it refers
        // to still exist.
        std::unique_ptr<TelemetryPresenter> presenter;

        Window()
        {
            ui.setupUi(&main);
            // The ui must be set up before this, since the presenter is given its widgets. The
            // table is handed over as a function returning a reference.
            presenter = std::make_unique<TelemetryPresenter>(ui, [this]() -> TelemetryTableModel & { return table; });
        }
    };

    static LinkStatus link(int a1, int a2, int rssiTx, int rssiRx)
    {
        LinkStatus status;
        status.apply(a1, a2, rssiTx, rssiRx);
        return status;
    }

private slots:
    void aBurstIsOneRepaintOfTheLatestState()
    {
        Window w;
        QSignalSpy repaints(w.presenter.get(), &TelemetryPresenter::repainted);
        QSignalSpy shown(w.presenter.get(), &TelemetryPresenter::linkStatusShown);
        // Both ends are included, so 90 - 40 + 1 = 51 link reports go in, the last with 90 and 91.
        // The loop never returns to the event loop, so no timer can fire during it.
        for (int rssi = 40; rssi <= 90; ++rssi) {
            w.presenter->showLinkStatus(link(100, 60, rssi, rssi + 1));
            w.presenter->showHubFrameCount(rssi);
        }
        QCOMPARE(repaints.count(), 0); // nothing painted while the burst lasts
        QVERIFY(repaints.wait(1000));
        // Waits three more gaps so that a surplus second repaint would have time to arrive and be
        // counted.
        QTest::qWait(3 * TelemetryPresenter::MinRepaintGapMs);
        QCOMPARE(repaints.count(), 1);
        QCOMPARE(w.ui.eRSSITX->text(), link(100, 60, 90, 91).texts().rssiTx);
        QCOMPARE(w.ui.eRSSIRX->text(), link(100, 60, 90, 91).texts().rssiRx);
        QCOMPARE(w.ui.lblHubTelemetryPacketsCount->text(), QStringLiteral("90"));
        // Every frame reported counts as shown, though only the last was painted.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toLongLong(), 51);
    }

    void anEditLeftOutKeepsWhatAnEarlierReportGaveIt()
    {
        Window w;
        LiveValues::Texts first;
        first[LiveValues::Temp1] = QStringLiteral("21");
        first[LiveValues::Rpm] = QStringLiteral("1500");
        LiveValues::Texts second;
        // Temp1 is left out on purpose: the second report must replace Rpm without blanking the 21
        // still pending from the first.
        second[LiveValues::Rpm] = QStringLiteral("1600");
        w.presenter->showLiveValues(first);
        w.presenter->showLiveValues(second);
        w.presenter->flushViews();
        const auto &edits = w.presenter->liveEdits();
        QCOMPARE(edits[LiveValues::Temp1]->text(), QStringLiteral("21"));
        QCOMPARE(edits[LiveValues::Rpm]->text(), QStringLiteral("1600"));
        // A later repaint without a report leaves the edits as they are.
        w.presenter->showLiveValues(LiveValues::Texts{});
        w.presenter->flushViews();
        QCOMPARE(edits[LiveValues::Rpm]->text(), QStringLiteral("1600"));
    }

    void everyLiveEditIsFound()
    {
        Window w;
        for (QLineEdit *edit : w.presenter->liveEdits())
            QVERIFY(edit);
    }

    void clearingTheLogDropsWhatIsPendingToo()
    {
        Window w;
        w.presenter->AddLogLine(QStringLiteral("shown"));
        w.presenter->flushViews();
        QVERIFY(w.ui.mLOG->toPlainText().contains(QStringLiteral("shown")));
        // Left unflushed, so it is still pending when the log is cleared. If clearLog emptied only
        // the view, the next flush would bring this line back.
        w.presenter->AddLogLine(QStringLiteral("pending"));
        w.presenter->clearLog();
        w.presenter->flushViews();
        QCOMPARE(w.ui.mLOG->toPlainText(), QString());
    }

    void repaintsKeepTheirGapWhateverAsksForThem()
    {
        Window w;
        QSignalSpy repaints(w.presenter.get(), &TelemetryPresenter::repainted);
        // Makes a repaint just before the log line, so the next one has a gap to keep.
        w.presenter->flushViews();
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        w.presenter->AddLogLine(QStringLiteral("right after a repaint"));
        QVERIFY(repaints.wait(1000));
        // A coarse timer may fire up to 5 % early.
        QVERIFY(sinceFirst.elapsed() >= TelemetryPresenter::MinRepaintGapMs * 9 / 10);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTelemetryPresenter)
#include "tst_TelemetryPresenter.moc"
