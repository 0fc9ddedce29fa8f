#pragma once

#include "CalloutOutput.h"

#include <QObject>

#include <memory>

class QTextToSpeech;

// Russian callouts through Qt's text-to-speech. It fails when no engine
// plugin is installed, when the engine reports an error, or when it has no
// Russian voice: Russian words read by another language's voice cannot be
// understood in the field.
class SpeechOutput : public QObject, public CalloutOutput
{
    Q_OBJECT
public:
    // An empty engine name takes the system's default engine.
    explicit SpeechOutput(const QString &engine = QString(), QObject *parent = nullptr);
    ~SpeechOutput() override;

    QString failure() const override { return m_failure; }
    void play(const QString &text, AlarmSeverity severity) override;
    bool isBusy() const override;
    QString name() const override { return QStringLiteral("голос"); }

private:
    void fail(const QString &reason);

    std::unique_ptr<QTextToSpeech> m_speech;
    QString m_failure;
};
