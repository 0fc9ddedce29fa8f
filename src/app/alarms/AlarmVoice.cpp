/*
 * Queues alarm callouts and plays them in turn on the current output, moving to the next output
 * when that one reports a failure. say() and test() feed enqueue(), which orders and limits the
 * queue, and playNext() drains it while the output is free. The outputs' handlers come back
 * through the event loop: an idle output leads to playNext(), a failed one to settle(). m_current
 * only grows, so an output once given up is not tried again.
 */
#include "app/alarms/AlarmVoice.h"

#include "app/alarms/BeepOutput.h"
#include "app/alarms/SpeechOutput.h"
#include "app/alarms/ToneOutput.h"

#include <QTimer>

#include <algorithm>

AlarmVoice::AlarmVoice(Outputs outputs, QObject *parent)
    : QObject(parent), m_outputs(outputs.empty() ? standardOutputs() : std::move(outputs))
{
    for (auto &output : m_outputs) {
        // Queued: an output fails or finishes from inside its own call.
        output->setFailureHandler(
            [this](const QString &) { QTimer::singleShot(0, this, &AlarmVoice::settle); });
        output->setIdleHandler([this] { QTimer::singleShot(0, this, &AlarmVoice::playNext); });
    }
}

AlarmVoice::~AlarmVoice() = default;

AlarmVoice::Outputs AlarmVoice::standardOutputs()
{
    Outputs outputs;
    outputs.push_back(std::make_unique<SpeechOutput>());
    outputs.push_back(std::make_unique<ToneOutput>());
    outputs.push_back(std::make_unique<BeepOutput>());
    return outputs;
}

void AlarmVoice::start()
{
    m_started = true;
    settle();
}

// The last output is used even when it says it fails: something must sound.
void AlarmVoice::settle()
{
    const std::size_t before = m_current;
    while (m_current + 1 < m_outputs.size() && !current().failure().isEmpty()) {
        m_reasons << QStringLiteral("%1 — отказ (%2)").arg(current().name(), current().failure());
        ++m_current;
    }
    if (m_current == before)
        return;
    // m_reasons holds one entry per output given up, so mid(before) is just what this call added:
    // a step from output 1 to 2 reports entry 1 alone, while statusText() lists both.
    emit notice(QStringLiteral("Озвучка тревог: ") + m_reasons.mid(int(before)).join(QStringLiteral("; ")) +
                QStringLiteral("; теперь тревоги звучат так: ") + current().name() + u'.');
    emit statusChanged();
    playNext();
}

void AlarmVoice::say(const QString &text, AlarmSeverity severity)
{
    if (m_muted || text.isEmpty())
        return;
    enqueue({text, severity});
}

void AlarmVoice::test(const QString &text)
{
    enqueue({text, AlarmSeverity::Warning});
}

void AlarmVoice::enqueue(const Callout &callout)
{
    if (!m_started)
        start();
    const bool queued =
        std::any_of(m_queue.begin(), m_queue.end(), [&](const Callout &c) { return c.text == callout.text; });
    if (!queued) {
        // A critical callout goes ahead of every warning.
        auto at = m_queue.end();
        if (callout.severity == AlarmSeverity::Critical)
            at = std::find_if(m_queue.begin(), m_queue.end(),
                              [](const Callout &c) { return c.severity == AlarmSeverity::Warning; });
        m_queue.insert(at, callout);
        // The oldest warning goes when too many wait: it is out of date by now.
        if (m_queue.size() > MaxWaiting) {
            // With no warning waiting, the callout at the front goes instead. A new warning behind
            // four critical ones is itself the only warning, so it is the one dropped.
            auto warning = std::find_if(m_queue.begin(), m_queue.end(), [](const Callout &c) {
                return c.severity == AlarmSeverity::Warning;
            });
            m_queue.erase(warning != m_queue.end() ? warning : m_queue.begin());
        }
    }
    playNext();
}

// An output that is never busy, the beep, takes every callout waiting at once.
void AlarmVoice::playNext()
{
    while (!m_queue.empty() && !current().isBusy()) {
        const Callout next = m_queue.front();
        // Taken off the queue before play(), so a callout whose output then fails is not repeated
        // on the next one.
        m_queue.pop_front();
        current().play(next.text, next.severity);
    }
}

void AlarmVoice::setMuted(bool muted)
{
    // Muting drops only what is waiting; a callout already handed to an output is not stopped
    // here.
    m_muted = muted;
    if (muted)
        m_queue.clear();
}

QString AlarmVoice::outputName() const
{
    return m_outputs[m_current]->name();
}

QString AlarmVoice::statusText() const
{
    if (m_reasons.isEmpty())
        return QStringLiteral("Тревоги звучат так: ") + outputName() + u'.';
    return QStringLiteral("Тревоги звучат так: ") + outputName() + QStringLiteral(". Причина: ") +
           m_reasons.join(QStringLiteral("; ")) + u'.';
}
