/*
 * Runs a speech engine on its own thread and puts a time limit on its opening and on callouts.
 * start() creates the thread and the host and queues open(); the host's signals come back as
 * queued calls, so the host never touches m_opening, m_speaking or m_failure itself. The output is
 * busy while opening, idle once opened, and busy again from play() to finishedSpeaking(). Either
 * timer, or an error from the host, leads to fail(), which is final: later play() calls and late
 * signals do nothing.
 */
#include "app/alarms/SpeechOutput.h"

#include <QTextToSpeech>
#include <QThread>

namespace {

constexpr unsigned CloseWaitMs = 500;

} // namespace

SpeechOutput::SpeechOutput(const QString &engine, QObject *parent) : QObject(parent)
{
    // Listing the plugins is quick; opening one is what may block.
    if (QTextToSpeech::availableEngines().isEmpty()) {
        // Only stored, not reported: no handler can be set during construction, so the owner has
        // to ask failure().
        m_failure = QStringLiteral("не установлен модуль синтеза речи "
                                   "(пакет qt6-speech-speechd-plugin с speech-dispatcher)");
        return;
    }
    start(
        [engine] {
            return engine.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(engine);
        },
        OpenTimeoutMs, SpeakTimeoutMs);
}

SpeechOutput::SpeechOutput(SpeechEngineHost::EngineFactory factory, int openTimeoutMs, int speakTimeoutMs,
                           QObject *parent)
    : QObject(parent)
{
    start(std::move(factory), openTimeoutMs, speakTimeoutMs);
}

void SpeechOutput::start(SpeechEngineHost::EngineFactory factory, int openTimeoutMs, int speakTimeoutMs)
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("speech"));
    m_host = new SpeechEngineHost(std::move(factory));
    m_host->moveToThread(m_thread);
    // The host, and the engine it holds, are deleted on the speech thread as it finishes.
    connect(m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    connect(m_host, &SpeechEngineHost::opened, this, &SpeechOutput::opened);
    connect(m_host, &SpeechEngineHost::failed, this, &SpeechOutput::fail);
    connect(m_host, &SpeechEngineHost::finishedSpeaking, this, &SpeechOutput::finishedSpeaking);

    m_openTimeout.setSingleShot(true);
    m_openTimeout.setInterval(openTimeoutMs);
    connect(&m_openTimeout, &QTimer::timeout, this, [this] {
        // Two significant digits suit short limits as well: 3000 ms reads 3, 250 ms reads 0.25.
        fail(QStringLiteral("синтез речи не ответил за %1 с (не запускается speech-dispatcher?)")
                 .arg(m_openTimeout.interval() / 1000.0, 0, 'g', 2));
    });
    m_speakTimeout.setSingleShot(true);
    m_speakTimeout.setInterval(speakTimeoutMs);
    connect(&m_speakTimeout, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("синтез речи не договорил фразу за %1 с").arg(m_speakTimeout.interval() / 1000));
    });

    m_opening = true;
    m_openTimeout.start();
    m_thread->start();
    // Runs once the thread's event loop is up, so a blocking open() holds up the speech thread
    // alone.
    QMetaObject::invokeMethod(m_host, &SpeechEngineHost::open, Qt::QueuedConnection);
}

SpeechOutput::~SpeechOutput()
{
    if (!m_thread)
        return;
    // Nothing from the host may reach this object while it is being destroyed.
    disconnect(m_host, nullptr, this, nullptr);
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(CloseWaitMs))) {
        delete m_thread;
        return;
    }
    // Blocked in the engine: the thread ends, and goes, once the engine lets go.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void SpeechOutput::opened(const QString &failure)
{
    if (!m_opening)
        return; // too late: the voice has been given up
    m_opening = false;
    m_openTimeout.stop();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    reportIdle(); // callouts that waited for the engine
}

void SpeechOutput::play(const QString &text, AlarmSeverity)
{
    if (!m_failure.isEmpty() || m_opening || !m_host)
        return;
    // Set here and not when the host starts speaking, so isBusy() is true as soon as play()
    // returns.
    m_speaking = true;
    m_speakTimeout.start();
    QMetaObject::invokeMethod(m_host, [host = m_host, text] { host->say(text); }, Qt::QueuedConnection);
}

bool SpeechOutput::isBusy() const
{
    return m_failure.isEmpty() && (m_opening || m_speaking);
}

void SpeechOutput::finishedSpeaking()
{
    if (!m_speaking)
        return;
    m_speaking = false;
    m_speakTimeout.stop();
    reportIdle();
}

void SpeechOutput::fail(const QString &reason)
{
    // The first reason stands, so a timeout followed by an engine error is reported once.
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    m_opening = false;
    m_speaking = false;
    m_openTimeout.stop();
    m_speakTimeout.stop();
    // Comes last, so a handler that asks failure() or isBusy() sees the final state.
    reportFailure(reason);
}
