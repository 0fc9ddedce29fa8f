// The session and its one source: which source change brings a fresh core,
// that subscribers and the output follow every core, the order of an end, and
// a network bridge that reads like the serial port fed the same bytes, drop
// and reopen included.

#include "ExportTestFiles.h"
#include "LoopbackServer.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportTestFiles;

namespace {

class LoggingView : public SilentView
{
public:
    void AddLogLine(const QString &text) override
    {
        lines << text;
        SilentView::AddLogLine(text);
    }
    QStringList lines;
};

struct LinkSeen : TelemetrySubscriber
{
    void linkFrame(const LinkFrameSample &) override { ++frames; }
    int frames = 0;
};

// Every byte of a capture, in its order.
QByteArray capturedBytes(const QString &path)
{
    CaptureReader reader(path);
    QByteArray bytes;
    CaptureReader::Record record;
    while (reader.next(record))
        bytes += record.bytes;
    return bytes;
}

// The output file a core writes for `bytes`, however they were cut into reads.
QByteArray outputFor(const QByteArray &bytes, const QString &path)
{
    SilentView view;
    TelemetryCore core(view);
    core.setTelemetryFileName(path);
    core.startOutput(path, DefaultTemplate::outputText());
    core.decodeChunk(bytes);
    return readAll(path);
}

void seekAndWait(ReplaySource &replay, qint64 ms)
{
    replay.seek(ms);
    replay.finishSeek();
}

} // namespace

class TestTelemetrySession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replayNameIsLoggedEscaped();
    void aFreshCoreOnlyWhereTheSourcesClocksDiffer();
    void seekingBackAsksForAFreshCoreBySignal();
    void subscribersFollowEveryCore();
    void endingAPortCarriesOutItsReadsFirst();
    void endingAReplayHoldsItsCoreStill();
    void networkBridgeRecordsLikeASerialPort();
    void droppedBridgeGoesOnInTheSameFiles();

private:
    QTemporaryDir m_dir;
    QString m_capture;
    QByteArray m_flight; // a minute of a simulated receiver's bytes
};

void TestTelemetrySession::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(SimulatedFlight::run(3, 20'000).writeCapture(m_capture, StartUtcMs), QString());
    m_flight = SimulatedFlight::run(7, 60'000).bytes();
}

// A port after a port keeps the core and its records; a replay brings its
// own core, and the port after it a fresh one on the live clock.
// A recording's name in the log shows its control characters as the
// command line does; the replay's lines otherwise read as they did.
void TestTelemetrySession::replayNameIsLoggedEscaped()
{
    const QString odd = m_dir.filePath(QStringLiteral("odd\tname\n\x1b[31m.dtlog"));
    QVERIFY(QFile::copy(m_capture, odd));
    LoggingView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(odd, &error));
    QVERIFY(session.startReplay(m_capture, &error));
    QVERIFY(view.lines.contains(QStringLiteral("воспроизведение записи ") +
                                m_dir.filePath(QStringLiteral("odd\\tname\\n\\x1b[31m.dtlog"))));
    QVERIFY(view.lines.contains(QStringLiteral("воспроизведение записи ") + m_capture));
    const QStringList named = view.lines.filter(QStringLiteral("odd"));
    QCOMPARE(named.size(), 1);
    QVERIFY2(!named.first().contains(u'\n') && !named.first().contains(u'\x1b'), qPrintable(named.first()));
}

void TestTelemetrySession::aFreshCoreOnlyWhereTheSourcesClocksDiffer()
{
    SilentView view;
    TelemetrySession session(view);
    QSignalSpy replaced(&session, &TelemetrySession::coreReplaced);
    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    QString error;
    PtyPair first;
    QVERIFY(session.startConnection(first.slavePath(), &error));
    QTRY_COMPARE(started.size(), 1); // the setup drops what came before
    QVERIFY(first.write(m_flight.left(2000)));
    QTRY_COMPARE(session.diagnosis().totals().bytes, qint64(2000));
    TelemetryCore *live = &session.core();
    const qint64 liveRecords = live->records().recordCount();
    QVERIFY(liveRecords > 0);

    session.endConnection();
    PtyPair second;
    QVERIFY(session.startConnection(second.slavePath(), &error));
    QCOMPARE(&session.core(), live);
    QCOMPARE(live->records().recordCount(), liveRecords);
    QCOMPARE(replaced.size(), 0);

    QVERIFY(session.startReplay(m_capture, &error));
    QVERIFY(!session.hasReader());
    QCOMPARE(replaced.size(), 1);
    seekAndWait(*session.replay(), session.replay()->durationMs());
    const qint64 replayed = session.core().records().recordCount();
    QVERIFY(replayed > 0);
    // The replay's clock is its position, far from the machine's.
    QVERIFY(session.core().now() <= session.replay()->durationMs());

    // Another recording over it: again its own.
    QVERIFY(session.startReplay(m_capture, &error));
    QCOMPARE(replaced.size(), 2);
    QCOMPARE(session.core().records().recordCount(), qint64(0));

    session.endConnection();
    QCOMPARE(replaced.size(), 2); // the recording stays on show
    QVERIFY(session.startConnection(second.slavePath(), &error));
    QCOMPARE(replaced.size(), 3);
    QCOMPARE(session.core().records().recordCount(), qint64(0));
    QVERIFY(qAbs(session.core().now() - TelemetryCore::monotonicMs()) < 1000);
    QTRY_COMPARE(started.size(), 3);
    QVERIFY(second.write(m_flight.left(2000)));
    QTRY_VERIFY(session.core().records().recordCount() > 0);
    session.close();
}

// The replay owns no session: it asks for a core and goes on with whatever
// core the session then gives it.
void TestTelemetrySession::seekingBackAsksForAFreshCoreBySignal()
{
    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    ReplaySource &replay = *session.replay();
    QCOMPARE(session.source(), &replay);
    replay.pause();
    QList<TelemetryCore::Clock> asked;
    connect(&replay, &TelemetrySource::freshCoreNeeded, this,
            [&](const TelemetryCore::Clock &clock) { asked << clock; });
    QSignalSpy replaced(&session, &TelemetrySession::coreReplaced);

    seekAndWait(replay, replay.durationMs() / 2);
    QCOMPARE(asked.size(), 0); // forward goes on in the same core
    const qint64 halfway = session.core().records().recordCount();
    seekAndWait(replay, replay.durationMs());
    seekAndWait(replay, replay.durationMs() / 2);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(session.core().records().recordCount(), halfway);
    // The clock it asked for is the replay's position.
    QCOMPARE(asked.first()(), replay.positionMs());
    QCOMPARE(session.core().now(), replay.positionMs());
}

// Whoever subscribed to the session hears every core: the port's, each of
// the replay's, and the port's after it; once removed, none.
void TestTelemetrySession::subscribersFollowEveryCore()
{
    SilentView view;
    TelemetrySession session(view);
    LinkSeen seen;
    session.addSubscriber(&seen);
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    ReplaySource &replay = *session.replay();
    seekAndWait(replay, replay.durationMs());
    const int onePass = seen.frames;
    QVERIFY(onePass > 10);
    seekAndWait(replay, 0);
    seekAndWait(replay, replay.durationMs());
    QCOMPARE(seen.frames, 2 * onePass);
    QCOMPARE(session.diagnosis().totals().linkFrames, qint64(onePass)); // the session's own started again too

    session.endConnection();
    PtyPair pty;
    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    QVERIFY(session.startConnection(pty.slavePath(), &error));
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(pty.write(m_flight.left(3000)));
    QTRY_VERIFY(seen.frames > 2 * onePass);

    session.removeSubscriber(&seen);
    const int before = seen.frames;
    session.endConnection();
    QVERIFY(session.startReplay(m_capture, &error));
    seekAndWait(*session.replay(), session.replay()->durationMs());
    QCOMPARE(seen.frames, before);
}

// Every byte read is decoded and the reader's end reported before the stop is
// logged; MsCounter then stands.
void TestTelemetrySession::endingAPortCarriesOutItsReadsFirst()
{
    LoggingView view;
    TelemetrySession session(view);
    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    QStringList seenAtEnd;
    connect(&session, &TelemetrySession::readerFinished, this, [&] { seenAtEnd = view.lines; });
    PtyPair pty;
    QString error;
    QVERIFY(session.startConnection(pty.slavePath(), &error));
    QTRY_COMPARE(started.size(), 1);

    // No event loop from here on: what the reader reads stays queued.
    const QByteArray sent = m_flight.left(4000);
    QVERIFY(pty.write(sent));
    QTest::qSleep(200);
    for (int i = 0; i < 1000 && pty.pendingOnSlave() != 0; ++i)
        QTest::qSleep(2);
    QCOMPARE(pty.pendingOnSlave(), 0);
    QCOMPARE(session.diagnosis().totals().bytes, qint64(0));

    session.endConnection();
    QCOMPARE(session.diagnosis().totals().bytes, qint64(sent.size()));
    QVERIFY(!session.hasReader());
    QCOMPARE(view.lines.last(), QStringLiteral("поток остановлен"));
    QVERIFY(!seenAtEnd.isEmpty());
    QVERIFY(!seenAtEnd.contains(QStringLiteral("поток остановлен")));
    const qint64 counter = session.core().msCounter();
    QTest::qWait(30);
    QCOMPARE(session.core().msCounter(), counter);
    // Ending again, or closing, says nothing more.
    session.endConnection();
    session.close();
    QCOMPARE(view.lines.count(QStringLiteral("поток остановлен")), 1);
}

// The recording stays on show as it stood, its clock held at the position
// and no longer reading the replay; the replay is gone for the window by the
// time it hears of the end.
void TestTelemetrySession::endingAReplayHoldsItsCoreStill()
{
    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    ReplaySource *replay = session.replay();
    seekAndWait(*replay, replay->durationMs() / 3);
    const qint64 position = replay->positionMs();
    int endings = 0;
    bool replayGoneWhenEnded = false;
    connect(&session, &TelemetrySession::replayEnded, this, [&] {
        ++endings;
        replayGoneWhenEnded = session.replay() == nullptr;
    });
    TelemetryCore *shown = &session.core();
    session.endReplay();
    QCOMPARE(endings, 1);
    QVERIFY(replayGoneWhenEnded);
    QVERIFY(!session.recordingSeries());
    QCOMPARE(&session.core(), shown);
    QCOMPARE(session.core().now(), position);
    QTest::qWait(50);
    QCOMPARE(session.core().now(), position);
    // A control left pointing at the ended replay moves nothing.
    const qint64 records = session.core().records().recordCount();
    QSignalSpy replaced(&session, &TelemetrySession::coreReplaced);
    replay->seek(0);
    replay->play();
    replay->setOutputFileName(m_dir.filePath(QStringLiteral("late.csv")));
    replay->finishSeek();
    QTest::qWait(50);
    QCOMPARE(replaced.size(), 0);
    QCOMPARE(session.core().records().recordCount(), records);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("late.csv"))));
    session.endReplay();
    session.endConnection();
    QCOMPARE(endings, 1);

    // The next source replaces the replay before its core goes, and a view
    // still reads the old core as it moves to the new one.
    qint64 oldCoreNow = -1;
    connect(&session, &TelemetrySession::coreReplaced, this, [&] { oldCoreNow = shown->now(); });
    PtyPair pty;
    QVERIFY(session.startConnection(pty.slavePath(), &error));
    QCOMPARE(oldCoreNow, position);
    session.close();
}

// The same minute of a receiver, through a pty and through a loopback
// bridge: the same output file, the same bytes captured, and the same log
// but for the port's name and the capture's.
void TestTelemetrySession::networkBridgeRecordsLikeASerialPort()
{
    struct Recorded
    {
        QByteArray output;
        QByteArray captured;
        QString captureName;
        QStringList log;
    };
    const auto record = [this](const QString &name, const QString &portName, const auto &write) {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        LoggingView view;
        Recorded recorded;
        {
            TelemetrySession session(view);
            session.setTemplateText(DefaultTemplate::outputText());
            session.setOutputFileName(QDir(folder).filePath(QStringLiteral("telemetry.csv")));
            session.setCaptureFolder(folder);
            QSignalSpy started(&session, &TelemetrySession::outputStarted);
            QString error;
            if (!session.startConnection(portName, &error))
                return recorded;
            if (!QTest::qWaitFor([&] { return started.size() == 1; }) || !write())
                return recorded;
            if (!QTest::qWaitFor([&] { return session.diagnosis().totals().bytes == m_flight.size(); }, 20000))
                return recorded;
            session.close();
            recorded.captureName = session.captureFileName();
        }
        recorded.output = readAll(QDir(folder).filePath(QStringLiteral("telemetry.csv")));
        recorded.captured = capturedBytes(recorded.captureName);
        for (QString line : view.lines)
            recorded.log << line.replace(portName, QStringLiteral("<port>"))
                                .replace(recorded.captureName, QStringLiteral("<capture>"));
        return recorded;
    };

    PtyPair pty;
    QVERIFY(pty.isValid());
    const Recorded serial = record(QStringLiteral("serial"), pty.slavePath(), [&] { return pty.write(m_flight); });
    LoopbackServer server;
    QVERIFY(server.isValid());
    const Recorded network = record(QStringLiteral("network"), server.url(), [&] {
        return QTest::qWaitFor([&] { return server.accept(); }) && server.write(m_flight);
    });

    QVERIFY(serial.output.size() > 10000);
    QCOMPARE(serial.output, outputFor(m_flight, m_dir.filePath(QStringLiteral("reference.csv"))));
    QCOMPARE(network.output, serial.output);
    QCOMPARE(serial.captured, m_flight);
    QCOMPARE(network.captured, m_flight);
    QCOMPARE(CaptureReader(network.captureName).portName(), server.url());
    QCOMPARE(network.log, serial.log);
    QVERIFY(network.log.contains(QStringLiteral("захват подключения пишется в <capture>")));
}

// The bridge drops the connection mid-flight and takes the next one: the
// output file and the capture go on where they were, MsCounter runs on, and
// the output is not started again.
void TestTelemetrySession::droppedBridgeGoesOnInTheSameFiles()
{
    const QString folder = m_dir.filePath(QStringLiteral("dropped"));
    QVERIFY(QDir().mkpath(folder));
    const QString output = QDir(folder).filePath(QStringLiteral("telemetry.csv"));
    LoopbackServer server;
    QVERIFY(server.isValid());
    LoggingView view;
    TelemetrySession session(view);
    session.setTemplateText(DefaultTemplate::outputText());
    session.setOutputFileName(output);
    session.setCaptureFolder(folder);
    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    QSignalSpy lost(&session, &TelemetrySession::connectionLost);
    QSignalSpy restored(&session, &TelemetrySession::connectionRestored);
    QString error;
    QVERIFY(session.startConnection(server.url(), &error));
    QTRY_COMPARE(started.size(), 1);
    QTRY_VERIFY(server.accept());

    const qsizetype half = m_flight.size() / 2;
    QVERIFY(server.write(m_flight.left(half)));
    QTRY_COMPARE_WITH_TIMEOUT(session.diagnosis().totals().bytes, qint64(half), 20000);
    const QString capture = session.captureFileName();
    QVERIFY(!capture.isEmpty());
    const qint64 counterBeforeDrop = session.core().msCounter();

    server.dropClient();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.first().first().toString(), QStringLiteral("узел закрыл соединение"));
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 5000);
    // Tried again no sooner than a second after the loss, and counted through it.
    QVERIFY(session.core().msCounter() >= counterBeforeDrop + 1000);
    QTRY_VERIFY(server.accept());
    QVERIFY(server.write(m_flight.mid(half)));
    QTRY_COMPARE_WITH_TIMEOUT(session.diagnosis().totals().bytes, qint64(m_flight.size()), 20000);
    session.close();

    QCOMPARE(started.size(), 1);
    QCOMPARE(session.captureFileName(), capture);
    QCOMPARE(capturedBytes(capture), m_flight);
    QCOMPARE(readAll(output), outputFor(m_flight, m_dir.filePath(QStringLiteral("whole.csv"))));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dtlog")}).size(), 1);
    QCOMPARE(view.lines.filter(QRegularExpression(QStringLiteral("снова открыт, подключение продолжается$"))).size(),
             1);
}

QTEST_GUILESS_MAIN(TestTelemetrySession)
#include "tst_TelemetrySession.moc"
