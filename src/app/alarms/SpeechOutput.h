#pragma once

#include "app/alarms/CalloutOutput.h"
#include "app/alarms/SpeechEngineHost.h"

#include <QObject>
#include <QTimer>

class QThread;

// Russian callouts through Qt's text-to-speech, on a thread of their own. It
// fails when no engine plugin is installed, when the engine does not open in
// time, reports an error or has no Russian voice, and when a callout does not
// finish in time. Until the engine has opened, callouts wait.
class SpeechOutput : public QObject, public CalloutOutput
{
    Q_OBJECT
public:
    static constexpr int OpenTimeoutMs = 3000;
    static constexpr int SpeakTimeoutMs = 15000;

    // An empty engine name takes the system's default engine.
    explicit SpeechOutput(const QString &engine = QString(), QObject *parent = nullptr);
    // The engine made by `factory` on the speech thread.
    SpeechOutput(SpeechEngineHost::EngineFactory factory, int openTimeoutMs, int speakTimeoutMs,
                 QObject *parent = nullptr);
    // Waits a moment for the speech thread; an engine still blocked is left
    // to end with the process.
    ~SpeechOutput() override;

    QString failure() const override { return m_failure; }
    void play(const QString &text, AlarmSeverity severity) override;
    bool isBusy() const override;
    QString name() const override { return QStringLiteral("голос"); }

    // Null when no engine was tried.
    const QThread *speechThread() const { return m_thread; }

private:
    void start(SpeechEngineHost::EngineFactory factory, int openTimeoutMs, int speakTimeoutMs);
    void opened(const QString &failure);
    void finishedSpeaking();
    void fail(const QString &reason);

    QThread *m_thread = nullptr;
    SpeechEngineHost *m_host = nullptr; // lives on m_thread
    QTimer m_openTimeout;
    QTimer m_speakTimeout;
    bool m_opening = false;
    bool m_speaking = false;
    QString m_failure;
};
