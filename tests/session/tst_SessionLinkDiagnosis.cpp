// What the session tells the diagnosis of its port: nothing before a port
// opens, a bridge's hang-up the port's fault and not the radio link's, and a
// replay's link lost at the recording's own time of day, seeking back included.

#include "ExportTestFiles.h"
#include "LoopbackServer.h"
#include "SimulatedFlight.h"

#include "core/SilentView.h"
#include "diagnosis/LinkDiagnosis.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(LinkFault)

namespace {

const QString NoData = QStringLiteral("Нет данных: проверьте порт и провода");
const QString LinkLost = QStringLiteral("Связь с моделью потеряна в ");

void seekAndWait(ReplaySource &replay, qint64 ms)
{
    replay.seek(ms);
    replay.finishSeek();
}

} // namespace

class TestSessionLinkDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingBeforeAPortOpens();
    void aHangUpIsThePortsNotTheLinks();
    void aRecordingsLossAtItsOwnTimeOfDay();

private:
    QTemporaryDir m_dir;
    QByteArray m_flight;
};

void TestSessionLinkDiagnosis::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_flight = SimulatedFlight::run(7, 20'000).bytes();
}

// A window at start, and a port that cannot be opened, have nothing to diagnose.
void TestSessionLinkDiagnosis::nothingBeforeAPortOpens()
{
    SilentView view;
    TelemetrySession session(view);
    qint64 nowMs = 100'000;
    session.resetCore([&nowMs] { return nowMs; });
    nowMs += 60'000;
    QCOMPARE(session.linkFigures().fault, LinkFault::None);

    QSignalSpy finished(&session, &TelemetrySession::readerFinished);
    QString error;
    QVERIFY(session.startConnection(m_dir.filePath(QStringLiteral("no-such-port")), &error));
    QTRY_COMPARE(finished.size(), 1);
    nowMs += 60'000;
    QCOMPARE(session.linkFigures().fault, LinkFault::None);

    // The reader's word that the port is open starts the count.
    session.outputStartAt(nowMs);
    nowMs += LinkDiagnosis::SilenceMs - 1;
    QCOMPARE(session.linkFigures().fault, LinkFault::None);
    nowMs += 1;
    QCOMPARE(LinkDiagnosis::text(session.linkFigures()), NoData);
    session.close();
}

// A bridge that drops its connection after data flowed: the port's fault at
// once, and still the port's while nothing comes through the reopened one.
// Bytes that stop on an open port are the radio link's.
void TestSessionLinkDiagnosis::aHangUpIsThePortsNotTheLinks()
{
    LoopbackServer server;
    QVERIFY(server.isValid());
    SilentView view;
    TelemetrySession session(view);
    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    QSignalSpy lost(&session, &TelemetrySession::connectionLost);
    QSignalSpy restored(&session, &TelemetrySession::connectionRestored);
    QString error;
    QVERIFY(session.startConnection(server.url(), &error));
    QCOMPARE(session.linkFigures().fault, LinkFault::None);
    QTRY_COMPARE(started.size(), 1);
    QTRY_VERIFY(server.accept());

    const qsizetype half = m_flight.size() / 2;
    QVERIFY(server.write(m_flight.left(half)));
    QTRY_COMPARE_WITH_TIMEOUT(session.diagnosis().totals().bytes, qint64(half), 20000);
    QCOMPARE(session.linkFigures().fault, LinkFault::None);

    server.dropClient();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(LinkDiagnosis::text(session.linkFigures()), NoData);
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 5000);
    QTRY_VERIFY(server.accept());
    // Through the reopened port, nothing: still the port, never the link.
    QTRY_COMPARE_WITH_TIMEOUT(session.linkFigures().fault, LinkFault::NoData, 5000);

    QVERIFY(server.write(m_flight.mid(half)));
    QTRY_COMPARE_WITH_TIMEOUT(session.diagnosis().totals().bytes, qint64(m_flight.size()), 20000);
    QCOMPARE(session.linkFigures().fault, LinkFault::None);
    const QTime lastRead = QTime::currentTime();
    QTRY_COMPARE_WITH_TIMEOUT(session.linkFigures().fault, LinkFault::LinkLost, 5000);
    const LinkFigures f = session.linkFigures();
    QVERIFY2(std::abs(f.lostAt.msecsTo(lastRead)) < 1000, qPrintable(f.lostAt.toString()));
    QCOMPARE(LinkDiagnosis::text(f), LinkLost + f.lostAt.toString(QStringLiteral("HH:mm:ss")));
    QCOMPARE(lost.size(), 1);
    session.close();
}

// A recording whose bytes pause mid-flight: lost at its last byte before the
// pause, told in the recording's time of day; the same after a seek back,
// which starts the count on a fresh core.
void TestSessionLinkDiagnosis::aRecordingsLossAtItsOwnTimeOfDay()
{
    SimulatedFlight flight = SimulatedFlight::run(3, 20'000);
    std::erase_if(flight.chunks, [](const SimulatedFlight::Chunk &c) { return c.ms > 8000 && c.ms < 15000; });
    qint64 lastBeforeMs = 0;
    for (const SimulatedFlight::Chunk &c : flight.chunks)
        if (c.ms <= 8000)
            lastBeforeMs = c.ms;
    const QString path = m_dir.filePath(QStringLiteral("paused.dtlog"));
    QCOMPARE(flight.writeCapture(path, ExportTestFiles::StartUtcMs), QString());
    const QTime lostAt = QDateTime::fromMSecsSinceEpoch(ExportTestFiles::StartUtcMs + lastBeforeMs).toLocalTime().time();

    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(path, &error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    QCOMPARE(session.linkFigures().fault, LinkFault::None);
    for (const qint64 back : {qint64(-1), qint64(2000)}) {
        if (back >= 0)
            seekAndWait(replay, back);
        seekAndWait(replay, 11'000);
        const LinkFigures f = session.linkFigures();
        QCOMPARE(f.fault, LinkFault::LinkLost);
        QCOMPARE(f.lostAtMs, lastBeforeMs);
        QCOMPARE(LinkDiagnosis::text(f), LinkLost + lostAt.toString(QStringLiteral("HH:mm:ss")));
    }
    seekAndWait(replay, replay.durationMs());
    QCOMPARE(session.linkFigures().fault, LinkFault::None);
    // The stopped replay's core stays on show, and so does its time of day.
    seekAndWait(replay, 2000);
    seekAndWait(replay, 11'000);
    session.endReplay();
    QCOMPARE(LinkDiagnosis::text(session.linkFigures()), LinkLost + lostAt.toString(QStringLiteral("HH:mm:ss")));
    session.close();
}

QTEST_GUILESS_MAIN(TestSessionLinkDiagnosis)
#include "tst_SessionLinkDiagnosis.moc"
