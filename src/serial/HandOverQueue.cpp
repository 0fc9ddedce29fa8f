/*
 * Passes a reader's results to the window's thread through one mutex-guarded queue. The push calls
 * pack their arguments into an Item, and a push into an empty queue posts one wake to the
 * context's event loop unless wakes are held. A drain then takes items one at a time and calls the
 * matching target method with the lock released, so a target call may itself push. The generation
 * in each item lets a stopped reader's results be finished without touching a later reader's.
 */
#include "HandOverQueue.h"

#include "HandOverTarget.h"

#include <QMutexLocker>
#include <QScopeGuard>

HandOverQueue::HandOverQueue(QObject *context, std::function<void()> wake)
    : m_context(context), m_wake(std::move(wake))
{
}

void HandOverQueue::pushConnectionState(const QString &text, quint64 generation)
{
    push({Item::Kind::ConnectionState, text, {}, generation});
}

void HandOverQueue::pushLogLine(const QString &text, quint64 generation)
{
    push({Item::Kind::LogLine, text, {}, generation});
}

void HandOverQueue::pushOutputStart(quint64 generation, qint64 startedMs)
{
    push({Item::Kind::OutputStart, {}, {}, generation, startedMs});
}

void HandOverQueue::pushPortLost(const QString &reason, quint64 generation)
{
    push({Item::Kind::PortLost, reason, {}, generation});
}

void HandOverQueue::pushPortBack(quint64 generation)
{
    push({Item::Kind::PortBack, {}, {}, generation});
}

void HandOverQueue::pushReaderEnded(quint64 generation)
{
    push({Item::Kind::ReaderEnded, {}, {}, generation});
}

void HandOverQueue::pushChunk(const QByteArray &chunk, quint64 generation, qint64 receivedMs)
{
    push({Item::Kind::Chunk, {}, chunk, generation, receivedMs});
}

void HandOverQueue::push(Item item)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_mutex);
        // One wake per batch: a wake already on its way will find this item too.
        wake = m_items.isEmpty() && !m_wakesHeld;
        m_items.enqueue(std::move(item));
    }
    // Posted after the lock is released. Three quick pushes into an empty queue post one wake,
    // because only the first found it empty.
    if (wake)
        postWake();
}

void HandOverQueue::postWake()
{
    // Queued even if the caller is on the context's own thread, so the wake runs from the event
    // loop and not inside push().
    if (m_context)
        QMetaObject::invokeMethod(m_context, m_wake, Qt::QueuedConnection);
}

void HandOverQueue::holdWakes()
{
    QMutexLocker lock(&m_mutex);
    m_wakesHeld = true;
}

bool HandOverQueue::releaseWakesIfEmpty()
{
    // Under the lock: a push either comes before and is seen here, or after
    // and wakes on its own.
    QMutexLocker lock(&m_mutex);
    if (!m_items.isEmpty())
        return false;
    m_wakesHeld = false;
    return true;
}

void HandOverQueue::releaseWakes()
{
    bool wake = false;
    {
        QMutexLocker lock(&m_mutex);
        // Pushes during the hold posted nothing, and later ones would find the queue non-empty and
        // stay silent too, so what waits needs this wake.
        wake = m_wakesHeld && !m_items.isEmpty();
        m_wakesHeld = false;
    }
    if (wake)
        postWake();
}

std::optional<HandOverQueue::Item> HandOverQueue::takeFirst(quint64 lastGeneration)
{
    QMutexLocker lock(&m_mutex);
    // Only the head is checked. With generations 1, 1, 2 queued and a limit of 1, two calls take
    // items and the third returns nothing, leaving the last one queued.
    if (m_items.isEmpty() || m_items.head().generation > lastGeneration)
        return std::nullopt;
    return m_items.dequeue();
}

void HandOverQueue::drain(HandOverTarget &target)
{
    // A target call that spins an event loop (a message box) must not let a
    // nested drain overtake the item it is carrying out.
    if (m_draining)
        return;
    m_draining = true;
    const auto reset = qScopeGuard([this] { m_draining = false; });
    while (const std::optional<Item> item = takeFirst())
        carryOut(*item, target);
}

void HandOverQueue::drainThrough(quint64 generation, HandOverTarget &target)
{
    const bool nested = m_draining;
    m_draining = true;
    // Restores the earlier value instead of clearing it: inside an outer drain the flag must stay
    // set until that drain has finished its own item.
    const auto reset = qScopeGuard([this, nested] { m_draining = nested; });
    while (const std::optional<Item> item = takeFirst(generation))
        carryOut(*item, target);
}

void HandOverQueue::carryOut(const Item &item, HandOverTarget &target)
{
    switch (item.kind) {
    case Item::Kind::ConnectionState:
        target.setConnectionState(item.text);
        break;
    case Item::Kind::LogLine:
        target.AddLogLine(item.text);
        break;
    case Item::Kind::OutputStart:
        target.outputStartAt(item.receivedMs);
        break;
    case Item::Kind::PortLost:
        target.portLost(item.text);
        break;
    case Item::Kind::PortBack:
        target.portBack();
        break;
    case Item::Kind::ReaderEnded:
        target.readerEnded();
        break;
    case Item::Kind::Chunk:
        target.decodeStampedChunk(item.chunk, item.receivedMs);
        break;
    }
}

void HandOverQueue::clear()
{
    QMutexLocker lock(&m_mutex);
    // A wake already posted still arrives and finds nothing; the next push sees an empty queue and
    // posts its own.
    m_items.clear();
}

bool HandOverQueue::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.isEmpty();
}
