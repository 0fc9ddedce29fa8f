/*
 * Opens a speech engine, checks that it can speak Russian, and passes its events on as signals.
 * Only an engine that passed check() is kept in m_engine, so say() has no effect until open() has
 * succeeded. m_saying links the two: say() sets it, and the engine's next Ready state clears it
 * and is reported as the end of the callout.
 */
#include "app/alarms/SpeechEngineHost.h"

#include <QTextToSpeech>

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);

bool hasRussian(const QList<QLocale> &locales)
{
    for (const QLocale &locale : locales) {
        // Compares the language alone, so a Russian voice of another territory will do.
        if (locale.language() == QLocale::Russian)
            return true;
    }
    return false;
}

} // namespace

SpeechEngineHost::SpeechEngineHost(EngineFactory factory) : m_factory(std::move(factory)) {}

// Defined here, where QTextToSpeech is a complete type, as deleting the held engine requires.
SpeechEngineHost::~SpeechEngineHost() = default;

void SpeechEngineHost::open()
{
    std::unique_ptr<QTextToSpeech> engine = m_factory();
    if (!engine) {
        emit opened(QStringLiteral("не установлен модуль синтеза речи "
                                   "(пакет qt6-speech-speechd-plugin с speech-dispatcher)"));
        return;
    }
    const QString failure = check(*engine);
    if (!failure.isEmpty()) {
        // The rejected engine is destroyed on return; m_engine stays null.
        emit opened(failure);
        return;
    }
    engine->setLocale(Russian);
    connect(engine.get(), &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString &text) {
                emit failed(QStringLiteral("синтез речи сообщил об ошибке: ") + text);
            });
    connect(engine.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        // An engine also turns ready as it starts: only the end of a callout counts.
        if (state == QTextToSpeech::Ready && m_saying) {
            m_saying = false;
            emit finishedSpeaking();
        }
    });
    m_engine = std::move(engine);
    emit opened(QString());
}

// Russian words read by another language's voice cannot be understood in the field.
QString SpeechEngineHost::check(QTextToSpeech &engine) const
{
    if (engine.state() == QTextToSpeech::Error)
        return QStringLiteral("синтез речи не запустился: ") + engine.errorString();
    if (!hasRussian(engine.availableLocales()))
        return QStringLiteral("у синтеза речи нет русского голоса");
    return {};
}

void SpeechEngineHost::say(const QString &text)
{
    if (!m_engine)
        return;
    // Set before the engine is called, so a Ready that comes from within the call still counts.
    m_saying = true;
    m_engine->say(text);
}
