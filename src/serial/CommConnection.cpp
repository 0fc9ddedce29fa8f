#include "CommConnection.h"

#include "HandOverTarget.h"
#include "SerialPort.h"
#include "TCommThread.h"
#include "base/SystemMessage.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <cerrno>

Q_LOGGING_CATEGORY(lcSerial, "dtelemetry.serial")

namespace {
// Short enough that hand-overs keep flowing while the window waits.
constexpr int StopWaitMs = 10;
} // namespace

CommConnection::CommConnection(HandOverTarget &target, QObject *parent)
    : CommConnection(target, std::make_unique<SerialPort>(), parent)
{
}

CommConnection::CommConnection(HandOverTarget &target, std::unique_ptr<ReaderPort> port, QObject *parent)
    : QObject(parent), m_target(target), m_handOver(this, [this] { handOverWoke(); }), m_port(std::move(port))
{
    // A steady beat: a coarse timer may drift by 5 % either way.
    m_handOverPace.setTimerType(Qt::PreciseTimer);
    m_handOverPace.setInterval(0);
    connect(&m_handOverPace, &QTimer::timeout, this, &CommConnection::handOverBeat);
}

void CommConnection::setHandOverInterval(int ms)
{
    m_handOverPace.setInterval(qMax(ms, 0));
    if (ms <= 0 && m_handOverPace.isActive()) {
        m_handOverPace.stop();
        m_handOver.releaseWakes();
    }
}

// The first read after a pause is taken at once. While reads flow, the
// window takes them on one beat and the reader wakes it no more; the first
// empty beat ends that.
void CommConnection::handOverWoke()
{
    if (m_handOverPace.interval() > 0) {
        m_handOver.holdWakes();
        if (!m_handOverPace.isActive())
            m_handOverPace.start();
    }
    m_handOver.drain(m_target);
}

void CommConnection::handOverBeat()
{
    if (m_handOver.releaseWakesIfEmpty()) {
        m_handOverPace.stop();
        return;
    }
    m_handOver.drain(m_target);
}

CommConnection::~CommConnection()
{
    if (m_commThread) {
        m_commThread->requestInterruption();
        m_commThread->wait();
        m_commThread.reset();
    }
    m_handOver.clear();
    m_port->close();
}

bool CommConnection::hasReader() const
{
    return m_commThread != nullptr;
}

bool CommConnection::isPortOpen() const
{
    return m_port->isOpen();
}

QString CommConnection::portName() const
{
    return m_portName;
}

bool CommConnection::StartCommThread(const QString &portName, QString *error)
{
    // At most one reader, and it owns the port alone.
    if (m_commThread)
        StopCommThread();
    closePort();

    m_portName = portName;
    auto reader = std::make_unique<TCommThread>(m_portName, *m_port, m_handOver, ++m_generation);
    reader->setStackSize(m_readerStackSize);
    reader->setReopenOnLoss(m_reopenOnLoss);
    reader->setTap(std::move(m_nextTap));
    reader->start(QThread::HighestPriority);
    // A thread that never ran is neither running nor finished. QThread keeps
    // pthread_create's code to itself; EAGAIN is the failure a valid request meets.
    if (!reader->isRunning() && !reader->isFinished()) {
        qCWarning(lcSerial) << "reader thread for" << portName << "could not be created";
        if (error)
            *error = SystemMessage::text(EAGAIN);
        return false;
    }
    m_commThread = std::move(reader);
    return true;
}

void CommConnection::StopCommThread()
{
    // A hand-over carried out while stopping may ask for the stop again.
    if (!m_commThread || m_stopping)
        return;
    m_stopping = true;
    const auto reset = qScopeGuard([this] { m_stopping = false; });
    m_commThread->requestInterruption();
    while (!m_commThread->wait(StopWaitMs))
        m_handOver.drainThrough(m_generation, m_target);
    // What it pushed just before it ended.
    m_handOver.drainThrough(m_generation, m_target);
    m_commThread.reset();
    m_target.AddLogLine(QStringLiteral("поток остановлен"));
}

void CommConnection::closePort()
{
    if (m_commThread && m_commThread->isRunning()) {
        qCWarning(lcSerial) << "port" << m_portName << "left open: its reader still runs";
        return;
    }
    m_port->close();
}

void CommConnection::windowClose()
{
    if (hasReader())
        StopCommThread();
    closePort();
}
