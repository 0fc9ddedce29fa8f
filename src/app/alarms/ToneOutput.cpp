/*
 * Writes two WAV tones to a temporary folder at construction and plays one of them per callout,
 * chosen by severity. A failure during construction is only stored in m_failure, for the owner to
 * ask; one found later goes through fail(), which also reports it. Once m_failure is set, nothing
 * more is played and the output no longer counts as busy.
 */
#include "app/alarms/ToneOutput.h"

#include "app/alarms/ToneWave.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

ToneOutput::ToneOutput(QObject *parent) : QObject(parent)
{
    if (QMediaDevices::audioOutputs().isEmpty()) {
        m_failure = QStringLiteral("нет звукового вывода");
        return;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("не создать временную папку для сигналов: ") + m_dir.errorString();
        return;
    }
    m_critical = makeEffect(QStringLiteral("critical.wav"), ToneWave::make(ToneWave::criticalPattern()));
    // Does nothing if the critical tone has already failed, which keeps the first reason.
    m_warning = makeEffect(QStringLiteral("warning.wav"), ToneWave::make(ToneWave::warningPattern()));
}

// m_dir is declared before the effects and so is destroyed after them: the folder goes last.
ToneOutput::~ToneOutput() = default;

std::unique_ptr<QSoundEffect> ToneOutput::makeEffect(const QString &fileName, const QByteArray &wav)
{
    if (!m_failure.isEmpty())
        return {};
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    // A short write is a failure too, since the WAV would be cut off.
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        m_failure = QStringLiteral("не записать сигнал ") + path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
    watch(effect.get());
    return effect;
}

// Loading runs in the background; a tone that fails later moves the alarms on to the beep.
void ToneOutput::watch(QSoundEffect *effect)
{
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        if (effect->status() == QSoundEffect::Error)
            fail(QStringLiteral("звуковой сигнал не воспроизводится"));
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        // The signal also comes when a tone starts; only its stop makes the output idle.
        if (!effect->isPlaying())
            reportIdle();
    });
}

void ToneOutput::play(const QString &, AlarmSeverity severity)
{
    if (!m_failure.isEmpty())
        return;
    QSoundEffect *effect = severity == AlarmSeverity::Critical ? m_critical.get() : m_warning.get();
    if (effect->status() == QSoundEffect::Error) {
        fail(QStringLiteral("звуковой сигнал не воспроизводится"));
        return;
    }
    effect->play();
}

bool ToneOutput::isBusy() const
{
    // The failure test must come first: after a failed construction the effects may be null.
    return m_failure.isEmpty() && (m_critical->isPlaying() || m_warning->isPlaying());
}

void ToneOutput::fail(const QString &reason)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    reportFailure(reason);
}
