// Alarms in the window on a live link through a pseudo-terminal: the bar on
// top of every page, the instruments value in the alarm's colour, the journal
// on the page and beside the capture, the mute button kept; the program's
// own log untouched.

#include "app/alarms/AlarmBar.h"
#include "alarmwatch/AlarmMonitor.h"
#include "app/alarms/AlarmsPage.h"
#include "app/widgets/CompactTextView.h"
#include "app/instruments/InstrumentsPage.h"
#include "app/alarms/MuteButton.h"
#include "PacedLinkFrames.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"
#include "app/shell/TfrmMain.h"
#include "TemporarySettings.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>
#include <QTimer>

namespace {

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

using Receiver = PacedLinkFrames;

} // namespace

class TestAlarmsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void weakThenLostLinkInTheWindow();
    void muteKeptForTheNextStart();
    void seekingBackKeepsOnePassInTheJournal();

private:
    QTemporaryDir m_dir;
    TemporarySettings m_stored;
};

void TestAlarmsInWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_stored.isValid());
}

void TestAlarmsInWindow::weakThenLostLinkInTheWindow()
{
    TfrmMain window(m_stored.settings());
    window.findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))
        ->setText(m_dir.filePath(QStringLiteral("t.csv")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize client = window.centralWidget()->size();
    const QSize windowSize = window.size();
    auto *bar = window.findChild<AlarmBar *>();
    auto *page = window.findChild<AlarmsPage *>();
    auto *instruments = window.findChild<InstrumentsPage *>();
    QVERIFY(bar->isHidden());
    // The page opens in a window of its own from the status bar.
    QVERIFY(page->isHidden());
    window.findChild<QPushButton *>(QStringLiteral("alarmsButton"))->click();
    QVERIFY(page->isVisible());
    QVERIFY(page->isWindow());
    // Without a speech engine the journal says once what is heard instead.
    // An engine, where one is installed, may work or take seconds to fail.
    if (QTextToSpeech::availableEngines().isEmpty())
        QCOMPARE(page->journalText().count(QStringLiteral("Озвучка тревог: голос — отказ")), 1);

    PtyPair pty;
    QVERIFY(pty.isValid());
    window.findChild<QComboBox *>(QStringLiteral("cmbComPort"))->setEditText(pty.slavePath());
    QTRY_VERIFY(!window.session().captureFileName().isEmpty());
    // An open port with nothing arriving has nothing to time: no ticks.
    auto *monitor = window.findChild<AlarmMonitor *>();
    QVERIFY(monitor);
    QTest::qWait(3 * AlarmMonitor::TickMs);
    QVERIFY(!monitor->isTicking());
    Receiver receiver(pty);

    receiver.send(40);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    QVERIFY(monitor->isTicking());
    QCOMPARE(bar->text(), QStringLiteral("Сигнал критический: 40"));
    QVERIFY(bar->isCritical());
    // The bar takes its room inside the window: the pages keep their height and scroll.
    QCOMPARE(window.size(), windowSize);
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("centralWidget"))->height(), client.height());
    // Above the page control, on whatever page is shown.
    QVERIFY(bar->geometry().bottom() < window.centralWidget()->geometry().top());
    const QColor red = AlarmBar::colour(AlarmSeverity::Critical);
    QCOMPARE(instruments->reading(InstrumentsPage::Reading::UplinkRssi).valueColour(), red);

    receiver.stop();
    QTRY_VERIFY_WITH_TIMEOUT(bar->text().startsWith(QStringLiteral("Телеметрия потеряна")), 5000);

    receiver.send(90);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 5000);
    QTRY_COMPARE(window.centralWidget()->size(), client);
    QCOMPARE(window.size(), windowSize);
    QVERIFY(instruments->reading(InstrumentsPage::Reading::UplinkRssi).valueColour() != red);
    receiver.stop();

    const QStringList journal = window.findChild<AlarmMonitor *>()->journal();
    QStringList kinds;
    for (const QString &line : journal)
        kinds << line.section(u' ', 1);
    QCOMPARE(kinds, (QStringList{"Сигнал критический: тревога, 40", "Сигнал низкий: тревога, 40",
                                 "Телеметрия потеряна: тревога", "Телеметрия потеряна: снята",
                                 "Телеметрия восстановлена", "Сигнал критический: снята, 90",
                                 "Сигнал низкий: снята, 90"}));
    for (const QString &line : journal)
        QVERIFY2(page->journalText().contains(line), qPrintable(line));

    // The same lines beside the connection's capture.
    const QString capture = window.session().captureFileName();
    const QString beside =
        capture.left(capture.size() - int(qstrlen(".dtlog"))) + QStringLiteral(".alarms.txt");
    QCOMPARE(linesOf(beside), journal);

    window.close();
    window.flushViews();
    const QString log = window.findChild<CompactTextView *>(QStringLiteral("mLOG"))->toPlainText();
    QVERIFY(!log.contains(QStringLiteral("Телеметрия потеряна")));
    QVERIFY(!log.contains(QStringLiteral("Сигнал")));
}

void TestAlarmsInWindow::muteKeptForTheNextStart()
{
    {
        TfrmMain window(m_stored.settings());
        auto *mute = window.findChild<MuteButton *>();
        QVERIFY(!mute->isMuted());
        mute->click();
        QVERIFY(mute->isMuted());
        QCOMPARE(mute->text(), QStringLiteral("Тревоги: без звука"));
    }
    AppSettings nextStart(m_stored.fileName());
    TfrmMain next(nextStart);
    QVERIFY(next.findChild<MuteButton *>()->isMuted());
    QVERIFY(next.findChild<AlarmsPage *>()->settings().muted);
}

// A replay seeking back plays the recording again from its start and raises
// its alarms again; the journal must show one pass, up to the position.
void TestAlarmsInWindow::seekingBackKeepsOnePassInTheJournal()
{
    const QString capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(SimulatedFlight::run(1, 120'000).writeCapture(capture, 1797429802000), QString());
    TfrmMain window(m_stored.settings());
    window.findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))
        ->setText(m_dir.filePath(QStringLiteral("replayed.csv")));
    auto *monitor = window.findChild<AlarmMonitor *>();
    auto *page = window.findChild<AlarmsPage *>();
    page->addJournalLine(QStringLiteral("12:00:00.000 before the replay"));
    const QStringList before = monitor->journal();

    QString error;
    QVERIFY2(window.session().startReplay(capture, &error), qPrintable(error));
    ReplaySource &replay = *window.session().replay();
    replay.pause();
    const auto seek = [&](qint64 ms) {
        replay.seek(ms);
        replay.finishSeek();
        QCOMPARE(replay.positionMs(), ms);
    };
    seek(replay.durationMs());
    const QStringList onePass = monitor->journal().mid(before.size());
    QVERIFY2(onePass.size() >= 2, qPrintable(onePass.join(u'|'))); // the flight raises alarms

    seek(0);
    QCOMPARE(monitor->journal(), before);
    seek(replay.durationMs());
    QCOMPARE(monitor->journal().mid(before.size()), onePass);
    seek(replay.durationMs() / 2);
    seek(replay.durationMs());
    QCOMPARE(monitor->journal().mid(before.size()), onePass);

    const QString shown = page->journalText();
    for (const QString &line : onePass)
        QVERIFY2(shown.count(line) == 1, qPrintable(line));
    QCOMPARE(shown.count(QStringLiteral("before the replay")), 1);
}

QTEST_MAIN(TestAlarmsInWindow)
#include "tst_AlarmsInWindow.moc"
