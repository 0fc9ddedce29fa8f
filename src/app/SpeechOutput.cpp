/*
 * Speaks callouts through one QTextToSpeech, with m_failure as the gate: while it is empty,
 * m_speech exists and play and isBusy may use it. The constructor sets m_failure directly for
 * startup problems, to be read through failure(). Later engine errors go through fail, which also
 * reports them, and a change to Ready reports idle.
 */
#include "SpeechOutput.h"

#include <QTextToSpeech>

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);

bool hasRussian(const QList<QLocale> &locales)
{
    for (const QLocale &locale : locales) {
        // Only the language counts, so a Russian locale of another territory also passes.
        if (locale.language() == QLocale::Russian)
            return true;
    }
    return false;
}

} // namespace

SpeechOutput::SpeechOutput(const QString &engine, QObject *parent) : QObject(parent)
{
    if (QTextToSpeech::availableEngines().isEmpty()) {
        m_failure = QStringLiteral("не установлен модуль синтеза речи "
                                   "(пакет qt6-speech-speechd-plugin с speech-dispatcher)");
        return;
    }
    m_speech = engine.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(engine);
    if (m_speech->state() == QTextToSpeech::Error) {
        m_failure = QStringLiteral("синтез речи не запустился: ") + m_speech->errorString();
        return;
    }
    if (!hasRussian(m_speech->availableLocales())) {
        m_failure = QStringLiteral("у синтеза речи нет русского голоса");
        return;
    }
    m_speech->setLocale(Russian);
    connect(m_speech.get(), &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString &text) {
                fail(QStringLiteral("синтез речи сообщил об ошибке: ") + text);
            });
    connect(m_speech.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Ready)
            reportIdle();
    });
}

SpeechOutput::~SpeechOutput() = default;

void SpeechOutput::play(const QString &text, AlarmSeverity)
{
    if (m_failure.isEmpty())
        m_speech->say(text);
}

bool SpeechOutput::isBusy() const
{
    // The empty check comes first because m_speech stays null when no engine is installed.
    return m_failure.isEmpty() && m_speech->state() == QTextToSpeech::Speaking;
}

void SpeechOutput::fail(const QString &reason)
{
    // The first reason stays, so repeated engine errors are reported once.
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    reportFailure(reason);
}
