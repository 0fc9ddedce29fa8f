#include "RecordingTarget.h"

#include "serial/HandOverQueue.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Its log line spins the event loop, as a message box would.
class NestingTarget : public RecordingTarget
{
public:
    explicit NestingTarget(HandOverQueue &queue) : m_queue(queue) {}
    void AddLogLine(const QString &text) override
    {
        RecordingTarget::AddLogLine(text);
        m_queue.pushChunk("late");
        QCoreApplication::processEvents();
        events << QStringLiteral("log done");
    }

private:
    HandOverQueue &m_queue;
};

} // namespace

class TestHandOverQueue : public QObject
{
    Q_OBJECT

private slots:
    void wakesOncePerBatchAndKeepsOrder();
    void nestedEventLoopDoesNotOvertake();
    void heldWakesEndOnlyOnceNothingWaits();
};

void TestHandOverQueue::wakesOncePerBatchAndKeepsOrder()
{
    QObject context;
    RecordingTarget target;
    int wakes = 0;
    HandOverQueue queue(&context, [&] {
        ++wakes;
        queue.drain(target);
    });
    queue.pushConnectionState(QStringLiteral("a"));
    queue.pushLogLine(QStringLiteral("b"));
    queue.pushOutputStart();
    queue.pushChunk("c");
    QCOMPARE(wakes, 0); // queued, never called from the pushing thread
    QTRY_VERIFY(queue.isEmpty());
    QCOMPARE(wakes, 1);
    QCOMPARE(target.events, QStringList({"state: a", "log: b", "output start", "chunk"}));

    queue.pushChunk("d");
    QTRY_COMPARE(target.decoded, QByteArray("cd"));
    QCOMPARE(wakes, 2);
}

void TestHandOverQueue::nestedEventLoopDoesNotOvertake()
{
    QObject context;
    NestingTarget *target = nullptr;
    HandOverQueue queue(&context, [&] { queue.drain(*target); });
    NestingTarget nesting(queue);
    target = &nesting;
    queue.pushLogLine(QStringLiteral("box"));
    QTRY_COMPARE(nesting.decoded, QByteArray("late"));
    QCOMPARE(nesting.events, QStringList({"log: box", "log done", "chunk"}));
}

// While held, the window takes items on its own beat; the hold must never
// end with an item waiting that no wake is coming for.
void TestHandOverQueue::heldWakesEndOnlyOnceNothingWaits()
{
    QObject context;
    RecordingTarget target;
    int wakes = 0;
    HandOverQueue queue(&context, [&] { ++wakes; });

    queue.holdWakes();
    queue.pushChunk("a");
    QCoreApplication::processEvents();
    QCOMPARE(wakes, 0);
    QVERIFY(!queue.releaseWakesIfEmpty()); // "a" waits: still held
    queue.pushChunk("b");
    QCoreApplication::processEvents();
    QCOMPARE(wakes, 0);

    queue.drain(target);
    QVERIFY(queue.releaseWakesIfEmpty());
    queue.pushChunk("c");
    QTRY_COMPARE(wakes, 1);
    queue.drain(target);

    // Ending the hold outright wakes for what waits, and only then.
    queue.holdWakes();
    queue.releaseWakes();
    QCoreApplication::processEvents();
    QCOMPARE(wakes, 1);
    queue.holdWakes();
    queue.pushChunk("d");
    queue.releaseWakes();
    QTRY_COMPARE(wakes, 2);
    queue.drain(target);
    QCOMPARE(target.decoded, QByteArray("abcd"));
}

QTEST_GUILESS_MAIN(TestHandOverQueue)
#include "tst_HandOverQueue.moc"
