/*
 * Runs the reader's thread: sets the port up, reads it until asked to stop or until it fails, and
 * if so configured keeps reopening a lost port. Results leave only through the hand-over queue,
 * stamped with this reader's generation, and their push order is the order the window sees. The
 * optional tap is called here on the reader's thread, and the log lines it returns join the same
 * queue. A stop is an interruption request, noticed between reads and between reopen attempts.
 */
#include "TCommThread.h"

#include "HandOverQueue.h"
#include "ReaderTap.h"
#include "ReaderPort.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// The same clock the core stamps frames with when given none.
qint64 monotonicMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, so differences between stamps stay
    // meaningful.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One row of the setup table: the port's method to call and what to report if it fails.
struct SetupStep
{
    bool (ReaderPort::*call)();
    QString label; // empty: the label keeps its text
    QString logLine;
};

} // namespace

TCommThread::TCommThread(const QString &portName, ReaderPort &port, HandOverQueue &handOver,
                         quint64 generation)
    : m_portName(portName), m_port(port), m_handOver(handOver), m_generation(generation)
{
}

// The end is pushed last on each path, a failed setup included. The tap's `finished` is called
// only if its `started` was.
void TCommThread::run()
{
    if (setUpPort()) {
        m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: порт открыт, получаем данные"),
                                       m_generation);
        m_handOver.pushLogLine(QStringLiteral("поток стартовал, опрос порта запущен"), m_generation);
        // One stamp for both the window and the tap, so their times count from the same moment.
        const qint64 started = monotonicMs();
        m_handOver.pushOutputStart(m_generation, started);
        if (m_tap)
            tapSays(m_tap->started(m_portName, started));
        readLoop();
        if (m_tap)
            tapSays(m_tap->finished());
    }
    m_handOver.pushReaderEnded(m_generation);
}

void TCommThread::tapSays(const QString &line)
{
    if (!line.isEmpty())
        m_handOver.pushLogLine(line, m_generation);
}

bool TCommThread::setUpPort()
{
    m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: Инициация"), m_generation);
    return setUpSteps(true);
}

// The open and setup steps; `report` says what failed and why.
bool TCommThread::setUpSteps(bool report)
{
    // A failed open has its own message form, so it stays outside the table.
    if (!m_port.open(m_portName)) {
        if (!report)
            return false;
        m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: ошибка открытия порта ") +
                                       m_portName, m_generation);
        m_handOver.pushLogLine(QStringLiteral("ошибка открытия порта ") + m_portName + QLatin1Char(' ') +
                               m_port.errorString(), m_generation);
        return false;
    }
    // Each failure's log line names the port; the system's reason follows.
    const SetupStep steps[] = {
        {&ReaderPort::readSettings, QStringLiteral("Состояние подключения: не могу получить настройки порта"),
         QStringLiteral("не могу получить настройки порта ")},
        {&ReaderPort::applySettings,
         QStringLiteral("Состояние подключения: не могу настроить порт. Нет прав???"),
         QStringLiteral("не могу настроить порт ")},
        {&ReaderPort::setEventMask, {}, QStringLiteral("Не получилось выставить маску порта ")},
        {&ReaderPort::setupQueues, QStringLiteral("Ошибка настройки ком порта"),
         QStringLiteral("не могу настроить буферы приема-отправки порта ")},
        {&ReaderPort::setTimeouts, {}, QStringLiteral("Не могу выставить таймауты порта ")},
        {&ReaderPort::purge, QStringLiteral("Ошибка сброса порта"), QStringLiteral("не могу сбросить порт ")},
    };
    // Table order is call order, and the first failure ends the setup. The reason is read straight
    // after the failed call, before another can replace it.
    for (const SetupStep &step : steps) {
        if ((m_port.*step.call)())
            continue;
        // Silent while reopening, or a missing port would add a log line at each attempt.
        if (!report)
            return false;
        if (!step.label.isEmpty())
            m_handOver.pushConnectionState(step.label, m_generation);
        m_handOver.pushLogLine(step.logLine + m_portName + QStringLiteral(": ") + m_port.errorString(),
                               m_generation);
        return false;
    }
    return true;
}

// Ends on a stop, or on the first failure when reopening is off; `readUntilFailure` has logged
// that failure by then.
void TCommThread::readLoop()
{
    while (!readUntilFailure() && m_reopenOnLoss) {
        // Copied before `reopen`, whose own failed attempts overwrite the port's error text.
        const QString reason = m_port.errorString();
        m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: порт потерян (") + reason +
                                           QLatin1Char(')'),
                                       m_generation);
        m_handOver.pushPortLost(reason, m_generation);
        // Only a stop gets here, so the last loss has no matching return; the reader's end follows
        // it in the queue.
        if (!reopen())
            return;
        m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: порт открыт, получаем данные"),
                                       m_generation);
        m_handOver.pushLogLine(QStringLiteral("порт ") + m_portName +
                                   QStringLiteral(" снова открыт, подключение продолжается"),
                               m_generation);
        m_handOver.pushPortBack(m_generation);
    }
}

// True when asked to stop, false when the port failed.
bool TCommThread::readUntilFailure()
{
    char buffer[ReadSize + 1];
    // The stop is checked after the read, so one read is made even if the stop came first. The
    // bounded wait in `read` limits how long a stop goes unnoticed.
    do {
        if (!m_port.clearErrors()) {
            m_handOver.pushLogLine(QStringLiteral("не получается очистить ошибки порта ") + m_portName,
                                   m_generation);
            return false;
        }
        std::fill(std::begin(buffer), std::end(buffer), 0);
        const qint64 bytesRead = m_port.read(buffer, ReadSize, ReadWait);
        if (bytesRead < 0) {
            // A failed read reports no count.
            m_handOver.pushLogLine(QStringLiteral("не могу считать из порта ") + m_portName +
                                       QStringLiteral("(0) : ") + m_port.errorString(),
                                   m_generation);
            return false;
        }
        // Taken before the tap runs, so time spent writing a capture does not shift the chunk's
        // stamp.
        const qint64 now = monotonicMs();
        if (bytesRead > 0) {
            if (m_tap)
                tapSays(m_tap->received(QByteArrayView(buffer, bytesRead), now));
            // A deep copy, because the buffer is cleared and reused before the window may have
            // drained the queue. The tap gets only a view, valid during its call.
            m_handOver.pushChunk(QByteArray(buffer, bytesRead), m_generation, now);
        } else if (m_tap) {
            tapSays(m_tap->idle(now));
        }
    } while (!isInterruptionRequested());
    return true;
}

// Tries the same name every ReopenInterval, checking for a stop in between.
// True once the port is open and set up again.
bool TCommThread::reopen()
{
    // Closed before waiting: while a descriptor is open, a replugged USB adapter may come back
    // under another name.
    m_port.close();
    auto next = std::chrono::steady_clock::now() + ReopenInterval;
    while (!isInterruptionRequested()) {
        if (std::chrono::steady_clock::now() < next) {
            // Sleeps in short slices and not the whole interval, so that a stop is seen soon.
            QThread::msleep(ReadWait.count());
            continue;
        }
        if (setUpSteps(false))
            return true;
        // A setup step can fail after the open succeeded, which would leave the device held until
        // the next attempt.
        m_port.close();
        // Counted from the planned time, not from now: attempts keep a steady beat, and one that
        // overran its interval is followed at once by the next.
        next += ReopenInterval;
    }
    return false;
}

