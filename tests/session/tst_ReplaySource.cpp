// A replay puts into the session's core what the port once did: a live session
// on a pseudo-terminal and the replay of its capture end with the same table,
// records and output file; a seek ends in the state a straight decode to that
// point gives; the pace, the order of a capture whose time goes back, the
// output file and the hand-back to a port are the replay's own.

#include "ExportTestFiles.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "core/DefaultTemplate.h"
#include "core/SilentView.h"
#include "core/TelemetryView.h"
#include "export/ExportJob.h"
#include "output/TelemetryTableModel.h"
#include "capture/CaptureReader.h"
#include "session/RecordingSeries.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportTestFiles;

namespace {

struct LinkSeen : TelemetrySubscriber
{
    void linkFrame(const LinkFrameSample &s) override { a1 << s.a1; }
    QList<int> a1;
};

// What a core holds after decoding, to compare two of them: every table cell
// but the time of day, which is the wall clock's, and the flight's summary.
QStringList state(TelemetryCore &core, const FlightState &flight)
{
    QStringList cells;
    const TelemetryTableModel &table = core.table();
    for (qint64 column = 1; column < table.storedColumnCount(); ++column) {
        QStringList rows;
        for (int row = 1; row < TelemetryTableModel::RowCount; ++row)
            rows << table.cellText(column, row);
        cells << rows.join(u';');
    }
    cells << QStringLiteral("records %1").arg(core.records().recordCount());
    cells << flight.summaryText();
    return cells;
}

// A straight decode of the records up to `untilMs`, as a fresh core would do it.
QStringList straightDecode(const QString &capture, qint64 untilMs)
{
    SilentView view;
    qint64 clock = 0;
    TelemetryCore core(view, [&clock] { return clock; });
    FlightState flight;
    core.addSubscriber(&flight);
    core.startMsCounter(0);
    CaptureReader reader(capture);
    CaptureReader::Record record;
    while (reader.next(record) && record.receivedMs <= untilMs) {
        clock = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    return state(core, flight);
}

// The template's output for the records up to `untilMs`, through an output file of its own.
QByteArray templateOutput(const QString &capture, qint64 untilMs, const QString &scratch)
{
    SilentView view;
    qint64 clock = 0;
    TelemetryCore core(view, [&clock] { return clock; });
    QFile::remove(scratch);
    core.setTelemetryFileName(scratch);
    core.startOutput(scratch, DefaultTemplate::outputText());
    CaptureReader reader(capture);
    CaptureReader::Record record;
    while (reader.next(record) && record.receivedMs <= untilMs) {
        clock = record.receivedMs;
        core.decodeChunk(record.bytes, record.receivedMs);
    }
    return readAll(scratch);
}

void seekAndWait(ReplaySource &replay, qint64 ms)
{
    replay.seek(ms);
    replay.finishSeek();
}

} // namespace

class TestReplaySource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void liveSessionAndItsReplayAgree();
    void seekEndsInTheStateOfAStraightDecode_data();
    void seekEndsInTheStateOfAStraightDecode();
    void playsAtItsPaceNeverAhead();
    void timeGoingBackPlaysInFileOrder();
    void outputFileOnlyWhenChosenAndAlwaysUpToThePosition();
    void choosingAPortEndsTheReplay();
    void longRecordingIsDecodedForThePlotsAside();

private:
    QTemporaryDir m_dir;
    QString m_capture;
    qint64 m_durationMs = 0;
};

void TestReplaySource::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("flight.dtlog"));
    QCOMPARE(SimulatedFlight::run(3, 120'000).writeCapture(m_capture, StartUtcMs), QString());
    m_durationMs = CaptureReader(m_capture).summary().durationMs;
    QVERIFY(m_durationMs > 100'000);
}

void TestReplaySource::liveSessionAndItsReplayAgree()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("live"));
    QVERIFY(QDir().mkpath(folder));
    const QString liveOutput = QDir(folder).filePath(QStringLiteral("telemetry.csv"));
    SilentView liveView;
    TelemetrySession live(liveView);
    live.setTemplateText(DefaultTemplate::outputText());
    live.setOutputFileName(liveOutput);
    live.setCaptureFolder(folder);
    QSignalSpy started(&live, &TelemetrySession::outputStarted);
    QString error;
    QVERIFY2(live.startConnection(pty.slavePath(), &error), qPrintable(error));
    QTRY_COMPARE(started.size(), 1);
    QVERIFY(pty.write(SimulatedFlight::run(7, 60'000).bytes()));
    QTRY_COMPARE_WITH_TIMEOUT(pty.pendingOnSlave(), 0, 20000);
    live.close(); // carries out everything read
    const QString capture = live.captureFileName();
    QVERIFY(QFile::exists(capture));
    const QByteArray liveBytes = readAll(liveOutput);
    QVERIFY(liveBytes.size() > 10000);
    const QStringList liveState = state(live.core(), live.flight());

    SilentView replayView;
    TelemetrySession replayed(replayView);
    replayed.setTemplateText(DefaultTemplate::outputText());
    QVERIFY2(replayed.startReplay(capture, &error), qPrintable(error));
    ReplaySource &replay = *replayed.replay();
    const QString replayOutput = m_dir.filePath(QStringLiteral("replayed.csv"));
    replay.setOutputFileName(replayOutput);
    seekAndWait(replay, replay.durationMs());
    QVERIFY(replay.atEnd());
    QCOMPARE(state(replayed.core(), replayed.flight()), liveState);
    QCOMPARE(readAll(replayOutput), liveBytes);

    // The command line's decode of the capture is the same output file.
    const QString decoded = m_dir.filePath(QStringLiteral("decoded.csv"));
    ExportJob job(std::make_unique<CaptureReader>(capture), capture, ExportFormat::Template,
                  DefaultTemplate::outputText());
    QVERIFY(job.begin(decoded, &error));
    job.run();
    QVERIFY2(job.finish(&error), qPrintable(error));
    QCOMPARE(readAll(decoded), liveBytes);
}

void TestReplaySource::seekEndsInTheStateOfAStraightDecode_data()
{
    QTest::addColumn<double>("fraction");
    QTest::newRow("start") << 0.0;
    QTest::newRow("a third") << 1.0 / 3;
    QTest::newRow("two thirds") << 2.0 / 3;
    QTest::newRow("end") << 1.0;
}

void TestReplaySource::seekEndsInTheStateOfAStraightDecode()
{
    QFETCH(double, fraction);
    const qint64 target = qint64(double(m_durationMs) * fraction);
    const QStringList expected = straightDecode(m_capture, target);

    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    seekAndWait(replay, target); // forward from the start
    QCOMPARE(replay.positionMs(), target);
    QCOMPARE(state(session.core(), session.flight()), expected);

    seekAndWait(replay, m_durationMs);
    seekAndWait(replay, target); // back: decoded again from the start
    QCOMPARE(replay.positionMs(), target);
    QCOMPARE(state(session.core(), session.flight()), expected);
    QCOMPARE(session.core().msCounter(), target - target % 10);
}

// Seen at every position report: the replay never runs ahead of the
// recording's own time at its speed, and does reach the end.
void TestReplaySource::playsAtItsPaceNeverAhead()
{
    const QString capture = m_dir.filePath(QStringLiteral("short.dtlog"));
    QCOMPARE(SimulatedFlight::run(1, 3000).writeCapture(capture, StartUtcMs), QString());
    SilentView view;
    TelemetrySession session(view);
    QString error;
    QVERIFY(session.startReplay(capture, &error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    replay.setSpeed(4);
    QElapsedTimer wall;
    QStringList ahead;
    connect(&replay, &ReplaySource::positionChanged, this, [&](qint64 ms) {
        if (ms > wall.elapsed() * 4)
            ahead << QStringLiteral("%1 ms after %2 ms").arg(ms).arg(wall.elapsed());
    });
    QSignalSpy finished(&replay, &ReplaySource::finished);
    wall.start();
    replay.play();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QVERIFY2(ahead.isEmpty(), qPrintable(ahead.join(u'\n')));
    QVERIFY(wall.elapsed() * 4 >= replay.durationMs());
    QCOMPARE(replay.positionMs(), replay.durationMs());
    QVERIFY(!replay.isPlaying());
}

void TestReplaySource::timeGoingBackPlaysInFileOrder()
{
    const auto link = [](int a1) {
        QByteArray frame("\x7E\xFE", 2);
        for (const int value : {a1, 2, 3, 4, 0, 0, 0, 0})
            frame += char(value);
        return frame + '\x7E';
    };
    const QString capture = m_dir.filePath(QStringLiteral("backwards.dtlog"));
    {
        CaptureWriter writer;
        QVERIFY(writer.open(capture, QStringLiteral("x"), StartUtcMs, 1000));
        const std::pair<qint64, int> reads[] = {{1000, 10}, {1100, 11}, {1050, 12}, {1200, 13}, {1150, 14}};
        for (const auto &[ms, a1] : reads)
            QCOMPARE(writer.append(link(a1), ms), QString());
        QCOMPARE(writer.close(), QString());
    }
    SilentView view;
    TelemetrySession session(view);
    LinkSeen seen; // through every core the session makes
    session.addSubscriber(&seen);
    QString error;
    QVERIFY(session.startReplay(capture, &error));
    ReplaySource &replay = *session.replay();
    replay.setSpeed(ReplaySource::Fastest);
    QList<qint64> positions;
    connect(&replay, &ReplaySource::positionChanged, this, [&](qint64 ms) { positions << ms; });
    QSignalSpy finished(&replay, &ReplaySource::finished);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(seen.a1, (QList<int>{10, 11, 12, 13, 14}));
    QVERIFY(std::is_sorted(positions.begin(), positions.end()));
    QCOMPARE(replay.positionMs(), qint64(200));

    seen.a1.clear();
    seekAndWait(replay, 120); // back, and up to the first read past 120 ms in file order
    QCOMPARE(seen.a1, (QList<int>{10, 11, 12}));
}

void TestReplaySource::outputFileOnlyWhenChosenAndAlwaysUpToThePosition()
{
    const QString liveName = m_dir.filePath(QStringLiteral("live-name.csv"));
    const QString chosen = m_dir.filePath(QStringLiteral("chosen.csv"));
    QFile earlier(chosen);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier recording");
    earlier.close();

    SilentView view;
    TelemetrySession session(view);
    session.setOutputFileName(liveName);
    session.setTemplateText(DefaultTemplate::outputText());
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    ReplaySource &replay = *session.replay();
    replay.pause();
    seekAndWait(replay, m_durationMs / 2);
    QVERIFY(!QFile::exists(liveName));

    replay.setOutputFileName(chosen);
    replay.finishSeek();
    const QString scratch = m_dir.filePath(QStringLiteral("scratch.csv"));
    QCOMPARE(readAll(chosen), templateOutput(m_capture, m_durationMs / 2, scratch));
    // The user's earlier file was kept aside, once.
    const QStringList kept = QDir(m_dir.path()).entryList({QStringLiteral("chosen_*.csv")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readAll(m_dir.filePath(kept.first())), QByteArray("an earlier recording"));

    seekAndWait(replay, m_durationMs / 4);
    QCOMPARE(readAll(chosen), templateOutput(m_capture, m_durationMs / 4, scratch));
    seekAndWait(replay, m_durationMs);
    QCOMPARE(readAll(chosen), templateOutput(m_capture, m_durationMs, scratch));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("chosen_*.csv")}).size(), 1);
}

void TestReplaySource::choosingAPortEndsTheReplay()
{
    PtyPair pty;
    SilentView view;
    TelemetrySession session(view);
    QSignalSpy ended(&session, &TelemetrySession::replayEnded);
    QString error;
    QVERIFY(session.startReplay(m_capture, &error));
    // Back as well as forward: going back makes the recording's core afresh.
    seekAndWait(*session.replay(), m_durationMs / 2);
    seekAndWait(*session.replay(), m_durationMs / 3);
    QVERIFY(session.core().records().recordCount() > 0);

    QSignalSpy started(&session, &TelemetrySession::outputStarted);
    session.endConnection();
    QVERIFY(session.startConnection(pty.slavePath(), &error));
    QVERIFY(!session.replay());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(session.core().records().recordCount(), qint64(0)); // a fresh core for the port
    QTRY_COMPARE(started.size(), 1);

    // A file that cannot be played leaves the connection running.
    const QString notACapture = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(notACapture);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("just text");
    notes.close();
    QVERIFY(!session.startReplay(notACapture, &error));
    QVERIFY2(error.startsWith(notACapture + QStringLiteral(", смещение 0: нет сигнатуры")),
             qPrintable(error));
    QVERIFY(session.hasReader());
    QVERIFY(!session.replay());
    session.close();
}

// A long recording opens at once; its plots follow from a thread of their
// own, the same as decoded in one go, and a replay closed meanwhile gets none.
void TestReplaySource::longRecordingIsDecodedForThePlotsAside()
{
    CaptureReader reader(m_capture);
    QVERIFY(reader.isValid());
    const std::unique_ptr<RecordingSeries> inOneGo = RecordingSeries::load(reader);

    SilentView view;
    TelemetrySession session(view);
    session.setBackgroundLoadFromBytes(0);
    QSignalSpy progress(&session, &TelemetrySession::recordingSeriesProgress);
    QSignalSpy ready(&session, &TelemetrySession::recordingSeriesReady);
    QString error;
    QVERIFY2(session.startReplay(m_capture, &error), qPrintable(error));
    QVERIFY(!session.recordingSeries());
    QTRY_COMPARE(ready.count(), 1);
    const RecordingSeries *aside = session.recordingSeries();
    QVERIFY(aside);
    QCOMPARE(aside->store().sampleCount(), inOneGo->store().sampleCount());
    QCOMPARE(aside->store().firstTimeMs(), inOneGo->store().firstTimeMs());
    QCOMPARE(aside->store().lastTimeMs(), inOneGo->store().lastTimeMs());
    QCOMPARE(aside->rangeCheck().text(), inOneGo->rangeCheck().text());
    QVERIFY(!progress.isEmpty());
    int last = -1;
    for (const QList<QVariant> &signal : progress) {
        QVERIFY(signal.at(0).toInt() > last);
        last = signal.at(0).toInt();
    }
    QCOMPARE(last, 100);

    // Closed, and opened and closed again, before the decoding is done.
    session.endReplay();
    QVERIFY(!session.recordingSeries());
    QVERIFY(session.startReplay(m_capture, &error));
    session.endReplay();
    QVERIFY(session.startReplay(m_capture, &error));
    QTRY_COMPARE(ready.count(), 2);
    QTest::qWait(200);
    QCOMPARE(ready.count(), 2);
    QVERIFY(session.recordingSeries());
    QVERIFY(session.startReplay(m_capture, &error)); // and the session goes while it decodes
}

QTEST_GUILESS_MAIN(TestReplaySource)
#include "tst_ReplaySource.moc"
