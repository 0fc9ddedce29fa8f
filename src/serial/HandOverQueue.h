#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>

#include <functional>
#include <optional>

class HandOverTarget;

// Carries the reader's results to the window's thread in the order issued.
// The reader only takes a short lock to push; it never waits for the window.
class HandOverQueue
{
public:
    struct Item
    {
        enum class Kind { ConnectionState, LogLine, OutputStart, Chunk, PortLost, PortBack, ReaderEnded };
        Kind kind;
        QString text;
        QByteArray chunk;
        quint64 generation = 0; // the reader that pushed it
        qint64 receivedMs = 0;  // monotonic ms of a chunk's receipt or the output start
    };

    // `wake` runs on `context`'s thread each time the queue stops being empty.
    HandOverQueue(QObject *context, std::function<void()> wake);

    // Each item carries the generation of the reader that pushed it.
    void pushConnectionState(const QString &text, quint64 generation = 0);
    void pushLogLine(const QString &text, quint64 generation = 0);
    void pushOutputStart(quint64 generation = 0, qint64 startedMs = 0);
    void pushChunk(const QByteArray &chunk, quint64 generation = 0, qint64 receivedMs = 0);
    void pushPortLost(const QString &reason, quint64 generation);
    void pushPortBack(quint64 generation);
    void pushReaderEnded(quint64 generation);

    // Window's thread: carries out every item, those pushed meanwhile too.
    // Does nothing when called from inside a drain.
    void drain(HandOverTarget &target);
    // Window's thread: carries out every item up to the first of a later
    // generation, also from inside a drain, so that a reader stopped from
    // inside a hand-over still has all its results carried out in order.
    void drainThrough(quint64 generation, HandOverTarget &target);
    void clear();
    bool isEmpty() const;

    // While held, a push does not wake the window: it takes the items on a
    // beat of its own. Window's thread.
    void holdWakes();
    // Ends the hold unless items wait; true when it ended.
    bool releaseWakesIfEmpty();
    // Ends the hold, waking the window for what waits.
    void releaseWakes();

private:
    void push(Item item);
    void postWake();
    std::optional<Item> takeFirst(quint64 lastGeneration = ~quint64(0));
    static void carryOut(const Item &item, HandOverTarget &target);

    mutable QMutex m_mutex;
    QQueue<Item> m_items;
    QObject *m_context; // outlives every reader that pushes
    std::function<void()> m_wake;
    bool m_wakesHeld = false; // under m_mutex
    bool m_draining = false; // window's thread only
};
