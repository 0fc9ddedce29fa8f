// The replay bar: when a seek's progress deserves a bar, and the controls
// driving a real replay of a simulated recording.

#include "ExportTestFiles.h"
#include "app/replay/ReplayBar.h"
#include "SimulatedFlight.h"

#include "core/SilentView.h"
#include "core/TelemetryView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

} // namespace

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
        QTest::newRow("too early to tell") << qint64(1) << qint64(100) << qint64(100) << false;
        QTest::newRow("quick work") << qint64(90) << qint64(100) << qint64(400) << false;
        QTest::newRow("slow work foreseen") << qint64(10) << qint64(100) << qint64(400) << true;
        QTest::newRow("just under the limit") << qint64(21) << qint64(100) << qint64(400) << false;
        QTest::newRow("nothing done yet") << qint64(0) << qint64(100) << qint64(1500) << false;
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
        QCOMPARE(SimulatedFlight::run(2, 20'000).writeCapture(capture, ExportTestFiles::StartUtcMs),
                 QString());
        SilentView view;
        TelemetrySession session(view);
        QString error;
        QVERIFY(session.startReplay(capture, &error));
        ReplaySource &replay = *session.replay();
        ReplayBar bar;
        bar.attach(&replay);
        auto *play = bar.findChild<QPushButton *>(QStringLiteral("replayPlay"));
        auto *speed = bar.findChild<QComboBox *>(QStringLiteral("replaySpeed"));
        auto *slider = bar.findChild<QSlider *>(QStringLiteral("replayPosition"));
        auto *time = bar.findChild<QLabel *>(QStringLiteral("replayTime"));

        QCOMPARE(play->text(), QStringLiteral("Пауза"));
        play->click();
        QVERIFY(!replay.isPlaying());
        QCOMPARE(play->text(), QStringLiteral("Пуск"));
        QCOMPARE(speed->count(), 4);
        QCOMPARE(speed->currentText(), QStringLiteral("1×"));
        speed->setCurrentIndex(2);
        QCOMPARE(replay.speed(), 16);
        speed->setCurrentIndex(3);
        QCOMPARE(speed->currentText(), QStringLiteral("максимум"));
        QCOMPARE(replay.speed(), int(ReplaySource::Fastest));

        QCOMPARE(slider->maximum(), int(replay.durationMs()));
        slider->setValue(10'000);
        replay.finishSeek();
        QCOMPARE(replay.positionMs(), qint64(10'000));
        QCOMPARE(time->text(), QStringLiteral("00:00:10 / ") + ReplayBar::timeText(replay.durationMs()));

        QSignalSpy closing(&bar, &ReplayBar::closeRequested);
        bar.findChild<QPushButton *>(QStringLiteral("replayClose"))->click();
        QCOMPARE(closing.size(), 1);
        session.endReplay();
        QVERIFY(!session.replay());
        play->click(); // detached by the replay's end: nothing to drive
    }
};

QTEST_MAIN(TestReplayBar)
#include "tst_ReplayBar.moc"
