// The alarm monitor on a session without a window: a live link through a
// pseudo-terminal with its journal beside the capture, a replay seeking back,
// and the views' repaint ticking what only time brings.

#include "PacedLinkFrames.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"
#include "alarmwatch/AlarmMonitor.h"
#include "capture/CaptureWriter.h"
#include "core/SilentView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr qint64 StartUtcMs = 1797429802000;

QByteArray linkFrame(int up, int down)
{
    return PacedLinkFrames::frame(up, down);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList kindsOf(const QStringList &journal)
{
    QStringList kinds;
    for (const QString &line : journal)
        kinds << line.section(u' ', 1);
    return kinds;
}

using Receiver = PacedLinkFrames;

} // namespace

class TestAlarmMonitor : public QObject
{
    Q_OBJECT

private slots:
    void weakThenLostLinkBesideTheCapture();
    void aJournalBesideThatCannotBeWrittenIsToldOnce();
    void seekingBackKeepsOnePassInTheJournal();
    void viewsRepaintedTicksWhatTimeAloneBrings();

private:
    QTemporaryDir m_dir;
};

void TestAlarmMonitor::weakThenLostLinkBesideTheCapture()
{
    SilentView view;
    TelemetrySession session(view);
    session.setCaptureFolder(m_dir.path());
    AlarmMonitor monitor(session);
    QSignalSpy shown(&monitor, &AlarmMonitor::shownChanged);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QString error;
    QVERIFY2(session.startConnection(pty.slavePath(), &error), qPrintable(error));
    QTRY_VERIFY(!session.captureFileName().isEmpty());
    // An open port with nothing arriving has nothing to time: no ticks.
    QTest::qWait(3 * AlarmMonitor::TickMs);
    QVERIFY(!monitor.isTicking());
    Receiver receiver(pty);

    receiver.send(40);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.engine().isShown(AlarmId::SignalCritical), 5000);
    QVERIFY(monitor.isTicking());
    // Told on the tick after the frame that raised it.
    QTRY_VERIFY(!shown.isEmpty());
    receiver.stop();
    QTRY_VERIFY_WITH_TIMEOUT(monitor.engine().isShown(AlarmId::TelemetryLost), 5000);
    receiver.send(90);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.engine().shownAlarms().empty(), 5000);
    receiver.stop();

    QCOMPARE(
        kindsOf(monitor.journal()),
        (QStringList{"Сигнал критический: тревога, 40", "Сигнал низкий: тревога, 40",
                     "Телеметрия потеряна: тревога", "Телеметрия потеряна: снята", "Телеметрия восстановлена",
                     "Сигнал критический: снята, 90", "Сигнал низкий: снята, 90"}));
    // The same lines beside the connection's capture, each as it came.
    const QString capture = session.captureFileName();
    const QString beside =
        capture.left(capture.size() - int(qstrlen(".dtlog"))) + QStringLiteral(".alarms.txt");
    QCOMPARE(monitor.journalFileName(), beside);
    QCOMPARE(linesOf(beside), monitor.journal());
    session.close();
}

void TestAlarmMonitor::aJournalBesideThatCannotBeWrittenIsToldOnce()
{
    const QString folder = m_dir.filePath(QStringLiteral("unwritable"));
    QVERIFY(QDir().mkpath(folder));
    SilentView view;
    TelemetrySession session(view);
    session.setCaptureFolder(folder);
    AlarmMonitor monitor(session);
    QSignalSpy failed(&monitor, &AlarmMonitor::journalFileFailed);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QString error;
    QVERIFY2(session.startConnection(pty.slavePath(), &error), qPrintable(error));
    QTRY_VERIFY(!session.captureFileName().isEmpty());
    // A folder where the journal would go.
    const QString capture = session.captureFileName();
    QVERIFY(
        QDir().mkpath(capture.left(capture.size() - int(qstrlen(".dtlog"))) + QStringLiteral(".alarms.txt")));
    Receiver receiver(pty);
    receiver.send(40);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.journal().size() >= 3, 5000);
    receiver.stop();

    QCOMPARE(failed.size(), 1);
    const QString reason = failed.first().first().toString();
    QVERIFY2(reason.startsWith(QStringLiteral("журнал тревог не открыть: ")), qPrintable(reason));
    // Told in the journal too, after the line that could not go, and the lines go on.
    QCOMPARE(kindsOf(monitor.journal()).mid(0, 1), QStringList{"Сигнал критический: тревога, 40"});
    QCOMPARE(monitor.journal().mid(1, 1), QStringList{reason});
    QCOMPARE(kindsOf(monitor.journal()).mid(2), QStringList{"Сигнал низкий: тревога, 40"});
    session.close();
}

// A replay seeking back plays the recording again from its start and raises
// its alarms again; the journal must show one pass, up to the position, after
// the lines of what came before.
void TestAlarmMonitor::seekingBackKeepsOnePassInTheJournal()
{
    const QString first = m_dir.filePath(QStringLiteral("first.dtlog"));
    const QString capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    const SimulatedFlight flight = SimulatedFlight::run(1, 120'000);
    QCOMPARE(flight.writeCapture(first, StartUtcMs), QString());
    QCOMPARE(flight.writeCapture(capture, StartUtcMs), QString());
    SilentView view;
    TelemetrySession session(view);
    AlarmMonitor monitor(session);
    QSignalSpy withdrawn(&monitor, &AlarmMonitor::journalWithdrawn);
    QString error;
    const auto seek = [&](qint64 ms) {
        ReplaySource &replay = *session.replay();
        replay.seek(ms);
        replay.finishSeek();
        QCOMPARE(replay.positionMs(), ms);
    };
    QVERIFY2(session.startReplay(first, &error), qPrintable(error));
    session.replay()->pause();
    seek(session.replay()->durationMs());
    const QStringList before = monitor.journal();
    QVERIFY2(!before.isEmpty(), "the first flight raises alarms");

    QVERIFY2(session.startReplay(capture, &error), qPrintable(error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    seek(replay.durationMs());
    const QStringList onePass = monitor.journal().mid(before.size());
    QVERIFY2(onePass.size() >= 2, qPrintable(onePass.join(u'|')));
    // A replay writes nothing beside its recording: the lines are in it already.
    QCOMPARE(monitor.journalFileName(), QString());

    seek(0);
    QCOMPARE(monitor.journal(), before);
    QCOMPARE(withdrawn.size(), 1);
    QCOMPARE(withdrawn.first().first().toStringList(), onePass);
    seek(replay.durationMs());
    QCOMPARE(monitor.journal().mid(before.size()), onePass);
    seek(replay.durationMs() / 2);
    seek(replay.durationMs());
    QCOMPARE(monitor.journal(), before + onePass);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("flight.alarms.txt"))));
}

// Link frames for 2 s, silence, frames again from 6 s: paused at 4 s, only a
// tick can tell that the link was lost at 3.5 s. The views' repaint is one.
void TestAlarmMonitor::viewsRepaintedTicksWhatTimeAloneBrings()
{
    const QString capture = m_dir.filePath(QStringLiteral("gap.dtlog"));
    CaptureWriter writer;
    QVERIFY(writer.open(capture, QStringLiteral("x"), StartUtcMs, 0));
    for (qint64 ms = 0; ms <= 8000; ms += 40) {
        if (ms <= 2000 || ms >= 6000)
            QCOMPARE(writer.append(linkFrame(90, 95), ms), QString());
    }
    QCOMPARE(writer.close(), QString());

    SilentView view;
    TelemetrySession session(view);
    AlarmMonitor monitor(session);
    monitor.setRepaintIntervalMs(1000);
    QString error;
    QVERIFY2(session.startReplay(capture, &error), qPrintable(error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    replay.seek(4000);
    replay.finishSeek();
    QVERIFY(monitor.isTicking());
    QCOMPARE(monitor.journal(), QStringList());

    monitor.viewsRepainted();
    const QString lostAt = QDateTime::fromMSecsSinceEpoch(StartUtcMs + 3500)
                               .toLocalTime()
                               .time()
                               .toString(QStringLiteral("HH:mm:ss.zzz"));
    QCOMPARE(monitor.journal(), QStringList{lostAt + QStringLiteral(" Телеметрия потеряна: тревога")});
    QVERIFY(monitor.engine().isShown(AlarmId::TelemetryLost));
}

QTEST_GUILESS_MAIN(TestAlarmMonitor)
#include "tst_AlarmMonitor.moc"
