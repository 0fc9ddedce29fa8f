// The replay bar: when a seek's progress deserves a bar, and the controls
// driving a real replay of a simulated recording.

#include "ExportTestFiles.h"
#include "app/replay/RawTimingDialog.h"
#include "app/replay/ReplayBar.h"
#include "SimulatedFlight.h"

#include "core/SilentView.h"
#include "core/TelemetryView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

} // namespace

// Checks the replay bar at three levels: the static rule for showing progress, the controls
// attached to a running session, and the dialog that sets the pace of raw bytes. The replay tests
// write a simulated flight to a temporary folder, start it in a TelemetrySession and attach its
// ReplaySource to the bar. From there clicks go through the bar to the source, and the results are
// read back from both. The bar is never shown, so its widgets are found by object name.
class TestReplayBar : public QObject
{
    Q_OBJECT

private slots:
    void progressShowsForLongWorkOnly_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("shown");
        // Extrapolated, this is 100 ms * 100 / 1 = 10 s of work, but so early an estimate is not
        // yet to be trusted.
        QTest::newRow("too early to tell") << qint64(1) << qint64(100) << qint64(100) << false;
        // 400 ms for 90 of 100 foresees about 444 ms in all; with 10 of 100 done, the next row
        // foresees 4000 ms.
        QTest::newRow("quick work") << qint64(90) << qint64(100) << qint64(400) << false;
        QTest::newRow("slow work foreseen") << qint64(10) << qint64(100) << qint64(400) << true;
        // 400 * 100 / 21 is about 1905 ms, still too short for a bar.
        QTest::newRow("just under the limit") << qint64(21) << qint64(100) << qint64(400) << false;
        // With nothing done there is no rate to extrapolate from, and a division by done must not
        // happen.
        QTest::newRow("nothing done yet") << qint64(0) << qint64(100) << qint64(1500) << false;
        // Nearly finished, but 2000 ms have already passed, so the bar is due whatever remains.
        QTest::newRow("long already") << qint64(99) << qint64(100) << qint64(2000) << true;
    }
    void progressShowsForLongWorkOnly()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, shown);
        QCOMPARE(ReplayBar::worthShowingProgress(done, total, elapsedMs), shown);
    }

    void controlsDriveTheReplay()
    {
        QTemporaryDir dir;
        const QString capture = dir.filePath(QStringLiteral("f.dtlog"));
        // The flight lasts 20 000 ms, which leaves room for the seek to 10 000 below. An empty
        // string from writeCapture means success.
        QCOMPARE(SimulatedFlight::run(2, 20'000).writeCapture(capture, ExportTestFiles::StartUtcMs),
                 QString());
        // Declared before the session that takes it by reference, so it is destroyed after it.
        SilentView view;
        TelemetrySession session(view);
        QString error;
        QVERIFY(session.startReplay(capture, &error));
        // Usable only until endReplay(), after which session.replay() is null.
        ReplaySource &replay = *session.replay();
        ReplayBar bar;
        bar.attach(&replay);
        auto *play = bar.findChild<QPushButton *>(QStringLiteral("replayPlay"));
        auto *speed = bar.findChild<QComboBox *>(QStringLiteral("replaySpeed"));
        auto *slider = bar.findChild<QSlider *>(QStringLiteral("replayPosition"));
        auto *time = bar.findChild<QLabel *>(QStringLiteral("replayTime"));

        // A replay starts out playing, so the button offers the pause; its text names the next
        // action, not the present state.
        QCOMPARE(play->text(), QStringLiteral("Пауза"));
        play->click();
        // Paused from here on, so playback does not move the position away from where the seek
        // puts it.
        QVERIFY(!replay.isPlaying());
        QCOMPARE(play->text(), QStringLiteral("Пуск"));
        QCOMPARE(speed->count(), 4);
        QCOMPARE(speed->currentText(), QStringLiteral("1×"));
        // The tests select by index, so the order of the speeds matters: 0 is 1×, 2 is 16×, and 3
        // is the fastest.
        speed->setCurrentIndex(2);
        QCOMPARE(replay.speed(), 16);
        speed->setCurrentIndex(3);
        QCOMPARE(speed->currentText(), QStringLiteral("максимум"));
        QCOMPARE(replay.speed(), int(ReplaySource::Fastest));

        // One slider step is one millisecond, so the slider's value can be compared with the
        // position directly.
        QCOMPARE(slider->maximum(), int(replay.durationMs()));
        slider->setValue(10'000);
        // Brings the seek to its end before the position is read; without it the check would
        // depend on how far the seek had come.
        replay.finishSeek();
        QCOMPARE(replay.positionMs(), qint64(10'000));
        QCOMPARE(time->text(), QStringLiteral("00:00:10 / ") + ReplayBar::timeText(replay.durationMs()));

        // The spy must exist before the click, as it records only what is emitted after it is
        // made.
        QSignalSpy closing(&bar, &ReplayBar::closeRequested);
        bar.findChild<QPushButton *>(QStringLiteral("replayClose"))->click();
        QCOMPARE(closing.size(), 1);
        session.endReplay();
        QVERIFY(!session.replay());
        // The bar still exists while its source is gone, so the click must not reach the old
        // pointer.
        play->click(); // detached by the replay's end: nothing to drive
    }

    // Raw bytes say in the banner at what pace they play, and only they offer "Темп…".
    void bannerNamesThePaceOfRawBytes_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<qint64>("durationMs"); // -1: the simulated minute, near enough
        // This text stops after a comma because the rest of the banner is left open; the test
        // compares only the beginning.
        QTest::newRow("by the stream's clock")
            << 0.0 << "Воспроизведение записи: f.bin (темп: по времени GPS, " << qint64(-1);
        // Any duration that is not negative selects the exact check by size; the 0 itself is never
        // compared.
        QTest::newRow("given") << 500.0 << "Воспроизведение записи: f.bin (темп: задан, 500 байт/с)" << qint64(0);
    }
    void bannerNamesThePaceOfRawBytes()
    {
        QFETCH(double, rate);
        QFETCH(QString, banner);
        QFETCH(qint64, durationMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.bin"));
        const QByteArray bytes = SimulatedFlight::run(2, 60'000).bytes();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed before the replay starts, so that buffered bytes are in the file when the session
        // reads it.
        file.close();
        SilentView view;
        TelemetrySession session(view);
        QString error;
        RawTiming timing;
        // A rate of 0 leaves the pace to the stream's own clock; 500 fixes it whatever the stream
        // says.
        timing.bytesPerSecond = rate;
        QVERIFY(session.startReplay(path, &error, timing));
        ReplayBar bar;
        bar.attach(session.replay());
        const QString shown = bar.findChild<QLabel *>(QStringLiteral("replayBanner"))->text();
        QVERIFY2(shown.startsWith(banner), qPrintable(shown));
        const qint64 ms = session.replay()->durationMs();
        // The clock in the stream gives the minute only roughly, so 1.8 s, or 3 %, is allowed
        // either way. At the given rate the length follows from the size alone: 30 000 bytes would
        // last 30 000 * 1000 / 500 = 60 000 ms.
        if (durationMs < 0)
            QVERIFY2(std::abs(ms - 60'000) < 1'800, qPrintable(QString::number(ms)));
        else
            QCOMPARE(ms, qint64(bytes.size()) * 1000 / 500);
        auto *pace = bar.findChild<QPushButton *>(QStringLiteral("replayPace"));
        // isVisible would be false for any child of a bar that is not shown; isHidden tells
        // whether the button itself was put away.
        QVERIFY(!pace->isHidden());
        QSignalSpy asked(&bar, &ReplayBar::paceRequested);
        pace->click();
        QCOMPARE(asked.size(), 1);

        // A capture keeps its banner and has no pace to choose.
        const QString capture = dir.filePath(QStringLiteral("f.dtlog"));
        QCOMPARE(SimulatedFlight::run(2, 20'000).writeCapture(capture, ExportTestFiles::StartUtcMs), QString());
        QVERIFY(session.startReplay(capture, &error));
        // The same bar gets the new source, so both the banner and the pace button have to change
        // from their raw-bytes state.
        bar.attach(session.replay());
        QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("replayBanner"))->text(),
                 QStringLiteral("Воспроизведение записи: f.dtlog"));
        QVERIFY(pace->isHidden());
        session.endReplay();
    }

    void timingDialogReadsItsFields_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hasDate");
        // An empty start is valid and counts as having a date; only a bare time of day clears that
        // flag.
        QTest::newRow("all from the recording") << 0.0 << "" << true << true;
        QTest::newRow("rate only") << 829.0 << "" << true << true;
        QTest::newRow("date and time") << 0.0 << "2024-06-14T11:58:40Z" << true << true;
        QTest::newRow("time of day") << 829.0 << "11:58:40" << true << false;
        // Not a time at all, so the good rate beside it does not save the entry.
        QTest::newRow("no time") << 829.0 << "вчера" << false << false;
    }
    void timingDialogReadsItsFields()
    {
        QFETCH(double, rate);
        QFETCH(QString, start);
        QFETCH(bool, valid);
        QFETCH(bool, hasDate);
        RawTimingDialog dialog(RawTiming{});
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("rawRate"))->setValue(rate);
        dialog.findChild<QLineEdit *>(QStringLiteral("rawStart"))->setText(start);
        // Empty when the start cannot be read. The OK button must agree, so that such an entry
        // cannot be accepted.
        const std::optional<RawTiming> timing = dialog.timing();
        QCOMPARE(timing.has_value(), valid);
        QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), valid);
        // The checks below dereference the optional, which holds nothing in this case.
        if (!valid)
            return;
        QCOMPARE(timing->bytesPerSecond, rate);
        // A start left blank is passed on as an invalid date-time, which tells it apart from a
        // time that was entered.
        QCOMPARE(timing->start.isValid(), !start.isEmpty());
        QCOMPARE(timing->startHasDate, hasDate);

        // Opened again on what was chosen, it shows the same.
        RawTimingDialog again(*timing);
        const std::optional<RawTiming> same = again.timing();
        QVERIFY(same);
        QCOMPARE(same->bytesPerSecond, rate);
        // Compares the instants in milliseconds, so a lost second or a shifted time zone in the
        // field's text would show.
        QCOMPARE(same->start.toMSecsSinceEpoch(), timing->start.toMSecsSinceEpoch());
        QCOMPARE(same->startHasDate, hasDate);
    }
};

// Creates the application object that widgets need before the tests run. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReplayBar)
#include "tst_ReplayBar.moc"
