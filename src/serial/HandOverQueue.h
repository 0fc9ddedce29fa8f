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
        enum class Kind { ConnectionState, LogLine, OutputStart, Chunk };
        Kind kind;
        QString text;
        QByteArray chunk;
    };

    // `wake` runs on `context`'s thread each time the queue stops being empty.
    HandOverQueue(QObject *context, std::function<void()> wake);

    void pushConnectionState(const QString &text);
    void pushLogLine(const QString &text);
    void pushOutputStart();
    void pushChunk(const QByteArray &chunk);

    // Window's thread: carries out every item, those pushed meanwhile too.
    void drain(HandOverTarget &target);
    void clear();
    bool isEmpty() const;

private:
    void push(Item item);
    std::optional<Item> takeFirst();
    static void carryOut(const Item &item, HandOverTarget &target);

    mutable QMutex m_mutex;
    QQueue<Item> m_items;
    QObject *m_context; // outlives every reader that pushes
    std::function<void()> m_wake;
    bool m_draining = false; // window's thread only
};
