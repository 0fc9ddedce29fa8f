#include "TCommThread.h"

#include "HandOverQueue.h"
#include "SerialPort.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// The same clock the core stamps frames with when given none.
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct SetupStep
{
    bool (SerialPort::*call)();
    QString label; // empty: the label keeps its text
    QString logLine;
};

} // namespace

TCommThread::TCommThread(const QString &portName, SerialPort &port, HandOverQueue &handOver,
                         quint64 generation)
    : m_portName(portName), m_port(port), m_handOver(handOver), m_generation(generation)
{
}

void TCommThread::run()
{
    if (!setUpPort())
        return;
    m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: порт открыт, получаем данные"), m_generation);
    m_handOver.pushLogLine(QStringLiteral("поток стартовал, опрос порта запущен"), m_generation);
    m_handOver.pushOutputStart(m_generation);
    readLoop();
}

bool TCommThread::setUpPort()
{
    m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: Инициация"), m_generation);
    if (!m_port.open(m_portName)) {
        m_handOver.pushConnectionState(QStringLiteral("Состояние подключения: ошибка открытия порта ") +
                                       m_portName, m_generation);
        m_handOver.pushLogLine(QStringLiteral("ошибка открытия порта ") + m_portName + QLatin1Char(' ') +
                               m_port.errorString(), m_generation);
        return false;
    }
    const SetupStep steps[] = {
        {&SerialPort::readSettings, QStringLiteral("Состояние подключения: не могу получить настройки порта"),
         QStringLiteral("не могу получить настройки порта")},
        {&SerialPort::applySettings,
         QStringLiteral("Состояние подключения: не могу настроить порт. Нет прав???"),
         QStringLiteral("не могу настроить порт")},
        {&SerialPort::setEventMask, {}, QStringLiteral("Не получилось выставить маску порта ") + m_portName},
        {&SerialPort::setupQueues, QStringLiteral("Ошибка настройки ком порта"),
         QStringLiteral("не могу настроить буферы приема-отправки")},
        {&SerialPort::setTimeouts, {}, QStringLiteral("Не могу выставить таймауты порта ") + m_portName},
        {&SerialPort::purge, QStringLiteral("Ошибка сброса порта"), QStringLiteral("не могу сбросить порт")},
    };
    for (const SetupStep &step : steps) {
        if ((m_port.*step.call)())
            continue;
        if (!step.label.isEmpty())
            m_handOver.pushConnectionState(step.label, m_generation);
        m_handOver.pushLogLine(step.logLine, m_generation);
        return false;
    }
    return true;
}

void TCommThread::readLoop()
{
    char buffer[ReadSize + 1];
    do {
        if (!m_port.clearErrors()) {
            m_handOver.pushLogLine(QStringLiteral("не получается очистить ошибки порта ") + m_portName, m_generation);
            return;
        }
        std::fill(std::begin(buffer), std::end(buffer), 0);
        const qint64 bytesRead = m_port.read(buffer, ReadSize, ReadWait);
        if (bytesRead < 0) {
            // A failed read reports no count.
            m_handOver.pushLogLine(QStringLiteral("не могу считать из порта ") + m_portName +
                                   QStringLiteral("(0) : ") + m_port.errorString(), m_generation);
            return;
        }
        if (bytesRead > 0)
            m_handOver.pushChunk(QByteArray(buffer, bytesRead), m_generation, monotonicMs());
    } while (!isInterruptionRequested());
}
