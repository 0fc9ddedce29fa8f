/*
 * Drives CommConnection against a pseudo-terminal: the test writes on the master side, and a
 * RecordingTarget keeps what the connection hands over, as an ordered list of events and as the
 * decoded bytes put together. Tests connect through portChanged() and wait for the output start
 * event before they write. Results reach the target through the event loop of the test's thread,
 * so the waits are QTRY macros that keep it running. Where a test sleeps with qSleep instead,
 * results stay queued until a stop or the next turn of the loop carries them out.
 */
#include "ConnectionSteps.h"
#include "PtyPair.h"
#include "RecordingTarget.h"

#include "base/SystemMessage.h"
#include "serial/CommConnection.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <vector>

namespace {

// The word before the first colon is the kind of event as RecordingTarget notes it. The rest has
// to match the program's text character by character, since whole strings are compared.
const QString Starting = QStringLiteral("state: Состояние подключения: Инициация");
const QString Reading = QStringLiteral("state: Состояние подключения: порт открыт, получаем данные");
const QString Started = QStringLiteral("log: поток стартовал, опрос порта запущен");
const QString OutputStart = QStringLiteral("output start");
const QString Stopped = QStringLiteral("log: поток остановлен");


} // namespace

// Each test makes its own pty, target and connection, so no state passes between tests. The target
// is declared before the connection and therefore destroyed after it, which matters because the
// connection is given the target to report to. Qt Test calls a slot ending in _data first and then
// runs the slot of the same name once per row.
class TestCommConnection : public QObject
{
    Q_OBJECT

private slots:
    void bytesArriveInOrderAndComplete_data();
    void bytesArriveInOrderAndComplete();
    void pacedHandOverKeepsEveryReadInOrder();
    void pacedHandOverTakesEveryLoneRead();
    void setupFailureEndsOnlyTheReader_data();
    void setupFailureEndsOnlyTheReader();
    void hangUpEndsTheReaderAndReconnectWorks();
    void pulledAdapterIsReopenedAndTheConnectionGoesOn();
    void typingANameStartsOneConnectionPerChange();
    void stopCarriesOutQueuedBytesFirst();
    void stopFromInsideAHandOverCarriesOutTheRest();
    void threadCreationFailureLeavesNoReader();
};

void TestCommConnection::bytesArriveInOrderAndComplete_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("inPieces");
    // Every value once: a cooked line would eat CR, XON/XOFF, ^C, DEL.
    QTest::newRow("every byte value, a few at a time") << everyByteValue(1) << true;
    // 64 KiB at once is far faster than 9600 baud could deliver.
    QTest::newRow("burst of 64 KiB") << everyByteValue(256) << false;
}

// Follows one connection from start to close and checks the event order, the bytes and the final
// state.
void TestCommConnection::bytesArriveInOrderAndComplete()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, inPieces);
    PtyPair pty;
    QVERIFY(pty.isValid());
    RecordingTarget target;
    CommConnection connection(target);
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));
    // The whole list is compared, so an extra event or a changed order before the output start
    // fails too.
    QCOMPARE(target.events, QStringList({Starting, Reading, Started, OutputStart}));
    QVERIFY(connection.isPortOpen());
    QCOMPARE(connection.portName(), pty.slavePath());

    if (inPieces) {
        // The 256 byte row takes 37 writes: 36 of 7 bytes make 252, and mid() cuts the last one
        // down to the 4 that remain.
        for (qsizetype at = 0; at < sent.size(); at += 7) {
            QVERIFY(pty.write(sent.mid(at, 7)));
            // qWait runs the event loop, so chunks are handed over while the writing still goes
            // on.
            QTest::qWait(1);
        }
    } else {
        QVERIFY(pty.write(sent));
    }
    // The size tells when everything has arrived and is cheap to poll; the content is compared
    // once, afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(target.decoded.size(), sent.size(), 20000);
    QVERIFY(target.decoded == sent);
    // The limit holds for the burst as well: 65536 bytes then need at least 6554 chunks.
    QVERIFY(target.largestChunk <= 10);

    // windowClose() stops the reader and closes the port before it returns, so the checks below
    // need no wait. StopCommThread() alone leaves the port open.
    connection.windowClose();
    QCOMPARE(target.events.last(), Stopped);
    QVERIFY(!connection.hasReader());
    QVERIFY(!connection.isPortOpen());
}

// A window that paints at a pace takes the reads at that pace: every read
// still arrives, whole and in order, but several come with each wake.
void TestCommConnection::pacedHandOverKeepsEveryReadInOrder()
{
    // Notes when each chunk arrives, so that wakes can be told apart later by the gaps between
    // chunks.
    struct TimedTarget : RecordingTarget
    {
        QElapsedTimer clock;
        std::vector<qint64> at;
        void decodeChunk(const QByteArray &chunk) override
        {
            at.push_back(clock.elapsed());
            RecordingTarget::decodeChunk(chunk);
        }
    };
    constexpr int IntervalMs = 100;
    PtyPair pty;
    QVERIFY(pty.isValid());
    TimedTarget target;
    // elapsed() is undefined on a clock that was not started, so it has to run before the first
    // chunk can come.
    target.clock.start();
    CommConnection connection(target);
    connection.setHandOverInterval(IntervalMs);
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));

    // A read every 30 ms: taken at once, each would be a wake of its own.
    const QByteArray sent = everyByteValue(1);
    // 37 writes about 30 ms apart span some 1.1 s, so a wake every 100 ms finds three or four
    // reads waiting.
    for (qsizetype at = 0; at < sent.size(); at += 7) {
        QVERIFY(pty.write(sent.mid(at, 7)));
        QTest::qWait(30);
    }
    QTRY_COMPARE_WITH_TIMEOUT(target.decoded.size(), sent.size(), 20000);
    QVERIFY(target.decoded == sent);
    QVERIFY(target.largestChunk <= 10);

    // A wake carries out its reads within a few ms; wakes keep the interval
    // apart (a coarse timer may come 5 % early).
    int wakes = 1;
    for (std::size_t i = 1; i < target.at.size(); ++i) {
        const qint64 gap = target.at[i] - target.at[i - 1];
        // Chunks less than 20 ms apart count as one wake. A longer gap starts a new wake and must
        // last at least 90 ms, so reads taken singly at 30 ms would fail here.
        if (gap < 20)
            continue;
        QVERIFY2(gap >= IntervalMs * 9 / 10, qPrintable(QString::number(gap)));
        ++wakes;
    }
    // There must be more than three chunks to a wake on average. If each of the 37 writes is read
    // by itself, 12 wakes still pass (36 < 37) and 13 do not.
    QVERIFY2(std::size_t(wakes) * 3 < target.at.size(),
             qPrintable(QStringLiteral("%1 wakes for %2 reads").arg(wakes).arg(target.at.size())));
    connection.windowClose();
    QCOMPARE(target.events.last(), Stopped);
}

// Reads that come a few at a time, at any moment of the window's beat,
// including just as the beat ends for want of reads: the last of each must
// arrive without another read behind it to bring it. A short beat makes
// those moments many.
void TestCommConnection::pacedHandOverTakesEveryLoneRead()
{
    constexpr int IntervalMs = 1;
    PtyPair pty;
    QVERIFY(pty.isValid());
    RecordingTarget target;
    CommConnection connection(target);
    connection.setHandOverInterval(IntervalMs);
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));

    // The fixed seed repeats the same group sizes and pauses in every run.
    QRandomGenerator random(7);
    QByteArray sent;
    for (int round = 0; round < 200; ++round) {
        // The upper bound is exclusive: a round sends 1 to 3 bytes, each followed by a pause of 0
        // to 3 ms.
        for (int n = random.bounded(1, 4); n > 0; --n) {
            // Each byte is the low byte of its own position, so a lost or swapped one shows in the
            // final comparison. right(1) below is the byte just added.
            sent += char(sent.size());
            QVERIFY(pty.write(sent.right(1)));
            QTest::qWait(random.bounded(4));
        }
        // The wait comes before the next round writes anything, so a byte left lying in the queue
        // times out here instead of being swept along by later ones.
        QTRY_COMPARE_WITH_TIMEOUT(target.decoded.size(), sent.size(), 1000);
    }
    QCOMPARE(target.decoded, sent);
    connection.windowClose();
    QCOMPARE(target.events.last(), Stopped);
}

// The label is the expected connection state and logLine the expected log text, both without the
// event prefix. Names are reported as they were typed, not as the device path they lead to.
void TestCommConnection::setupFailureEndsOnlyTheReader_data()
{
    QTest::addColumn<QString>("name"); // "<pty>" and "<file>" stand for paths made by the test
    QTest::addColumn<bool>("holdPort");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("portOpen");

    const QString openLabel = QStringLiteral("Состояние подключения: ошибка открытия порта ");
    const QString openLog = QStringLiteral("ошибка открытия порта ");
    // The window trims this one; the two spaces are the reader's.
    QTest::newRow("empty name") << QString() << false << openLabel
                                << QStringLiteral("ошибка открытия порта  ") + SystemMessage::text(ENOENT)
                                << false;
    QTest::newRow("missing device") << "ttyUSB97" << false << openLabel + "ttyUSB97"
                                    << openLog + "ttyUSB97 " + SystemMessage::text(ENOENT) << false;
    QTest::newRow("name typed half way")
        << "COM" << false << openLabel + "COM" << openLog + "COM " + SystemMessage::text(ENOENT) << false;
    // The error comes from a second CommConnection that already has the same pty open.
    QTest::newRow("held by another open")
        << "<pty>" << true << openLabel + "<pty>" << openLog + "<pty> " + SystemMessage::text(EBUSY) << false;
    // This row and the next are refused for what the device is, so the log gives a reason in place
    // of a system error text.
    QTest::newRow("controlling terminal")
        << "/dev/tty" << false << openLabel + "/dev/tty"
        << openLog + QStringLiteral("/dev/tty это управляющий терминал программы") << false;
    QTest::newRow("virtual console") << "tty1" << false << openLabel + "tty1"
                                     << openLog + QStringLiteral("tty1 это консоль системы, а не порт")
                                     << false;
    // A regular file can be opened and fails only when its terminal settings are asked for. That
    // makes this the one row where the port is still open afterwards.
    QTest::newRow("regular file") << "<file>" << false
                                  << QStringLiteral("Состояние подключения: не могу получить настройки порта")
                                  << QStringLiteral("не могу получить настройки порта <file>: ") +
                                         SystemMessage::text(ENOTTY)
                                  << true;
}

// A failed setup gives exactly three events and then silence. The connection keeps its reader
// until the next port change, so the stop is logged only then, as the fourth event.
void TestCommConnection::setupFailureEndsOnlyTheReader()
{
    QFETCH(QString, name);
    QFETCH(bool, holdPort);
    QFETCH(QString, label);
    QFETCH(QString, logLine);
    QFETCH(bool, portOpen);

    // Without the device there is nothing to recognise as a console, so the refusal expected by
    // this row cannot come about.
    if (name == QStringLiteral("tty1") && !QFile::exists(QStringLiteral("/dev/tty1")))
        QSKIP("no virtual console on this machine");
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("telemetry.csv"));
    QFile regular(file);
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    // The paths differ from run to run. The loop goes over pointers so that the fetched variables
    // themselves are changed.
    for (QString *text : {&name, &label, &logLine}) {
        text->replace(QStringLiteral("<pty>"), pty.slavePath());
        text->replace(QStringLiteral("<file>"), file);
    }

    RecordingTarget holderTarget;
    CommConnection holder(holderTarget);
    if (holdPort) {
        portChanged(holder, pty.slavePath());
        // The connection under test may try the port only once the holder really has it; otherwise
        // either of the two could win.
        QTRY_VERIFY(holderTarget.events.contains(OutputStart));
    }

    RecordingTarget target;
    CommConnection connection(target);
    portChanged(connection, name);
    QTRY_COMPARE(target.events.size(), 3);
    QCOMPARE(target.events, QStringList({Starting, "state: " + label, "log: " + logLine}));
    // The reader has given up by itself but is still referenced, so hasReader() does not tell
    // whether the connection works.
    QVERIFY(connection.hasReader());
    QCOMPARE(connection.isPortOpen(), portOpen);

    // Nothing more comes, and the next port change works.
    QTest::qWait(100);
    QCOMPARE(target.events.size(), 3);
    PtyPair next;
    QVERIFY(next.isValid());
    portChanged(connection, next.slavePath());
    // The old reader is stopped by the time portChanged() returns, hence no wait for this event.
    QCOMPARE(target.events.at(3), Stopped);
    QTRY_VERIFY(target.events.contains(OutputStart));
    QVERIFY(next.write("ok"));
    QTRY_COMPARE(target.decoded, QByteArray("ok"));
}

// Reopening is not switched on here, so losing the port ends the reader for good and only a new
// port change brings data again.
void TestCommConnection::hangUpEndsTheReaderAndReconnectWorks()
{
    // Held by pointer so that the test can do away with the first pty before it makes the second.
    auto pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    const QString path = pty->slavePath();
    RecordingTarget target;
    CommConnection connection(target);
    portChanged(connection, path);
    QTRY_VERIFY(target.events.contains(OutputStart));

    const QByteArray last("last bytes before the plug came out");
    QVERIFY(pty->write(last));
    // The bytes are awaited before the master closes, so the failure below is about the hang-up
    // alone.
    QTRY_COMPARE(target.decoded, last);
    pty->closeMaster();
    const QString failure = QStringLiteral("log: не могу считать из порта ") + path +
                            QStringLiteral("(0) : ") + SystemMessage::text(EIO);
    QTRY_COMPARE(target.events.last(), failure);
    // Ended on its own: still referenced, port still open, nothing else said.
    QTest::qWait(200);
    QCOMPARE(target.events.last(), failure);
    // A single entry after 200 ms shows that the reader does not go on reading and logging the
    // same error.
    QCOMPARE(target.count(failure), 1);
    QVERIFY(connection.hasReader());
    QVERIFY(connection.isPortOpen());

    pty.reset();
    PtyPair again;
    QVERIFY(again.isValid());
    portChanged(connection, again.slavePath());
    // The list already holds the output start of the first connection, so contains() would be true
    // at once; endsWith() waits for the second.
    QTRY_VERIFY(target.events.endsWith(OutputStart));
    QCOMPARE(target.events.at(target.events.indexOf(failure) + 1), Stopped);
    QVERIFY(again.write("!"));
    // The target is the same as before the reconnect, so its decoded bytes go on from the earlier
    // ones.
    QTRY_COMPARE(target.decoded, last + "!");
}

// The adapter is pulled and plugged in again under the same name (a stable
// by-id link): the reader says the port is lost, tries it every second, and
// goes on with the same connection, without a new output start.
void TestCommConnection::pulledAdapterIsReopenedAndTheConnectionGoesOn()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-receiver"));
    auto pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    // The connection knows only the link's name. Pointing the link at another pty later is what
    // plugging the adapter in again looks like to it.
    QVERIFY(QFile::link(pty->slavePath(), link));
    RecordingTarget target;
    CommConnection connection(target);
    connection.setReopenOnLoss(true);
    portChanged(connection, link);
    QTRY_VERIFY(target.events.contains(OutputStart));

    QVERIFY(pty->write("before"));
    QTRY_COMPARE(target.decoded, QByteArray("before"));
    pty->closeMaster();
    const QString lost = QStringLiteral("lost: ") + SystemMessage::text(EIO);
    QTRY_VERIFY(target.events.contains(lost));
    const qsizetype failure = target.events.indexOf(QStringLiteral("log: не могу считать из порта ") + link +
                                                    QStringLiteral("(0) : ") + SystemMessage::text(EIO));
    // indexOf() gives -1 when the line is missing, and 0 is ruled out because the start events
    // come first.
    QVERIFY(failure > 0);
    // The failed read is logged first, then the state changes, then the loss is reported, with
    // nothing in between or after.
    QCOMPARE(
        target.events.mid(failure + 1),
        (QStringList{"state: Состояние подключения: порт потерян (" + SystemMessage::text(EIO) + ")", lost}));
    QVERIFY(!connection.isPortOpen());

    // Still gone a while later: nothing more is said while it retries.
    QTest::qWait(1300);
    QCOMPARE(target.events.last(), lost);

    pty.reset();
    PtyPair again;
    QVERIFY(again.isValid());
    // QFile::link() does not replace an existing name, so the old link has to go first. A try that
    // falls between the two calls finds no port, and the next one comes a second later.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(again.slavePath(), link));
    QTRY_VERIFY_WITH_TIMEOUT(target.events.last() == QStringLiteral("back"), 3000);
    // Neither the initial state nor the thread start line appears again: the connection resumes,
    // it does not start over.
    QCOMPARE(target.events.mid(target.events.indexOf(lost) + 1),
             (QStringList{Reading, "log: порт " + link + " снова открыт, подключение продолжается", "back"}));
    QCOMPARE(target.count(OutputStart), 1);
    QVERIFY(again.write("after"));
    QTRY_COMPARE(target.decoded, QByteArray("beforeafter"));

    connection.StopCommThread();
    QCOMPARE(target.events.last(), Stopped);
}

// Acts like a name field that reports each keystroke. For /dev/pts/3 the ten lengths give ten
// starts, nine stops and one output start, as only the full path opens.
void TestCommConnection::typingANameStartsOneConnectionPerChange()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    RecordingTarget target;
    CommConnection connection(target);
    const QString path = pty.slavePath();
    for (qsizetype length = 1; length <= path.size(); ++length)
        portChanged(connection, path.left(length));
    QTRY_VERIFY(target.events.endsWith(OutputStart));

    const int changes = int(path.size());
    QCOMPARE(target.count(Starting), changes);
    QCOMPARE(target.count(Stopped), changes - 1);
    QCOMPARE(target.count(OutputStart), 1);
    // Each stop comes after the failure of the connection it stops.
    for (qsizetype i = 1; i < target.events.size(); ++i) {
        if (target.events.at(i) == Stopped)
            QVERIFY2(target.events.at(i - 1).startsWith(QStringLiteral("log: ошибка открытия порта ")),
                     qPrintable(target.events.at(i - 1)));
    }
    QVERIFY(pty.write("C"));
    QTRY_COMPARE(target.decoded, QByteArray("C"));
}

void TestCommConnection::stopCarriesOutQueuedBytesFirst()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    RecordingTarget target;
    CommConnection connection(target);
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));

    // No event loop from here on: what the reader reads stays queued.
    const QByteArray sent = everyByteValue(4);
    QVERIFY(pty.write(sent));
    // The pty passes written bytes on from a kernel worker, so an empty input
    // queue right after the write can still mean "not there yet".
    QTest::qSleep(200);
    // qSleep does not run the event loop, whereas qWait would hand the chunks over too early. The
    // loop gives up after 1000 rounds of 2 ms, and the check below then fails.
    for (int i = 0; i < 1000 && pty.pendingOnSlave() != 0; ++i)
        QTest::qSleep(2);
    QCOMPARE(pty.pendingOnSlave(), 0);
    // Shows that the bytes are still queued; if they had been handed over already, the stop would
    // have nothing left to prove.
    QVERIFY(target.decoded.isEmpty());

    connection.StopCommThread();
    QCOMPARE(target.decoded.size(), sent.size());
    QVERIFY(target.decoded == sent);
    QCOMPARE(target.events.last(), Stopped);
    // The last chunk stands directly before the stop, so nothing is handed over after it.
    QCOMPARE(target.events.at(target.events.size() - 2), QStringLiteral("chunk"));
    QVERIFY(!connection.hasReader());
    QVERIFY(connection.isPortOpen());
    connection.closePort();
    QVERIFY(!connection.isPortOpen());
}

// An alarm or a replay control may end the connection while a chunk is being
// decoded: every result of that reader is still carried out before the stop is logged.
void TestCommConnection::stopFromInsideAHandOverCarriesOutTheRest()
{
    // Stops the connection from within the hand-over of a chunk. The pointer stays null until the
    // test sets it, and hasReader() avoids asking for a stop when no reader is left.
    class StoppingTarget : public RecordingTarget
    {
    public:
        CommConnection *connection = nullptr;
        void decodeChunk(const QByteArray &chunk) override
        {
            // The chunk is recorded before the stop, because the stop hands over the later chunks
            // while this call is still running; the other way round, the order would be reversed.
            RecordingTarget::decodeChunk(chunk);
            if (connection && connection->hasReader())
                connection->StopCommThread();
        }
    };

    PtyPair pty;
    QVERIFY(pty.isValid());
    StoppingTarget target;
    CommConnection connection(target);
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));

    const QByteArray sent = everyByteValue(2);
    QVERIFY(pty.write(sent));
    QTest::qSleep(200);
    for (int i = 0; i < 1000 && pty.pendingOnSlave() != 0; ++i)
        QTest::qSleep(2);
    QCOMPARE(pty.pendingOnSlave(), 0);
    QVERIFY(target.decoded.isEmpty());

    // Set only now, with everything read and queued. The wait below runs the event loop, and the
    // first chunk it delivers triggers the stop.
    target.connection = &connection;
    QTRY_VERIFY(!connection.hasReader());
    QVERIFY(target.decoded == sent);
    QCOMPARE(target.events.last(), Stopped);
    QCOMPARE(target.events.count(Stopped), 1);
    // 512 bytes in chunks of at most 10 make 52 or more. More than one shows that the rest came
    // through the stop that the first chunk asked for.
    QVERIFY(target.count(QStringLiteral("chunk")) > 1);
}

// A failed start is told by the return value and the error text alone: no event reaches the
// target, and the object can be used again.
void TestCommConnection::threadCreationFailureLeavesNoReader()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    RecordingTarget target;
    CommConnection connection(target);
    connection.setReaderStackSize(1);
    QString error;
    // The messages must be announced before the start that causes them. Qt Test also fails the
    // test if an announced message does not come.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("QThread::start")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be created")));
    QVERIFY(!connection.StartCommThread(pty.slavePath(), &error));
    QCOMPARE(error, SystemMessage::text(EAGAIN));
    QVERIFY(!connection.hasReader());
    QTest::qWait(50);
    QVERIFY(target.events.isEmpty());

    connection.setReaderStackSize(0);
    // The same connection has to start normally after the failed attempt.
    portChanged(connection, pty.slavePath());
    QTRY_VERIFY(target.events.contains(OutputStart));
}

QTEST_GUILESS_MAIN(TestCommConnection)
#include "tst_CommConnection.moc"
