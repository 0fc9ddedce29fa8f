#pragma once

#include "app/alarms/CalloutOutput.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class QSoundEffect;

// Tones instead of words, when no voice can speak: a distinct pattern for a
// critical alarm and for a warning, played by Qt Multimedia from WAVs made
// at start. It fails when there is no audio output or a tone cannot load.
class ToneOutput : public QObject, public CalloutOutput
{
    Q_OBJECT
public:
    explicit ToneOutput(QObject *parent = nullptr);
    ~ToneOutput() override;

    QString failure() const override { return m_failure; }
    void play(const QString &text, AlarmSeverity severity) override;
    bool isBusy() const override;
    QString name() const override { return QStringLiteral("звуковые сигналы"); }

private:
    std::unique_ptr<QSoundEffect> makeEffect(const QString &fileName, const QByteArray &wav);
    void watch(QSoundEffect *effect);
    void fail(const QString &reason);

    QTemporaryDir m_dir;
    std::unique_ptr<QSoundEffect> m_critical;
    std::unique_ptr<QSoundEffect> m_warning;
    QString m_failure;
};
