#pragma once

#include "app/alarms/CalloutOutput.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

// What the pilot hears: each callout goes to the first output that works,
// the voice, else tones, else the system's beep. Stepping down is said once,
// in notice(), never silently. Callouts wait their turn, critical ones
// first, and one already waiting is not queued twice.
class AlarmVoice : public QObject
{
    Q_OBJECT
public:
    using Outputs = std::vector<std::unique_ptr<CalloutOutput>>;
    static constexpr std::size_t MaxWaiting = 4;

    // Tried in this order; empty: the voice, tones and the beep.
    explicit AlarmVoice(Outputs outputs = {}, QObject *parent = nullptr);
    ~AlarmVoice() override;
    static Outputs standardOutputs();

    // Picks the output to use; says so when it is not the first.
    void start();
    void say(const QString &text, AlarmSeverity severity);
    // The test callout: heard even when muted.
    void test(const QString &text);
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    // "голос", "звуковые сигналы", "системный сигнал".
    QString outputName() const;
    // One line for the alarm page: what is heard, and why not the voice.
    QString statusText() const;
    std::size_t waiting() const { return m_queue.size(); }

signals:
    void notice(const QString &text);
    void statusChanged();

private:
    struct Callout
    {
        QString text;
        AlarmSeverity severity;
    };

    void settle();
    void enqueue(const Callout &callout);
    void playNext();
    CalloutOutput &current() { return *m_outputs[m_current]; }

    Outputs m_outputs;
    std::size_t m_current = 0;
    std::deque<Callout> m_queue;
    QStringList m_reasons;
    bool m_muted = false;
    bool m_started = false;
};
