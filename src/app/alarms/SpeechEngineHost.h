#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTextToSpeech;

// Holds the text-to-speech engine on the speech thread. Opening an engine can
// block for as long as its speech server takes to start, or for ever where
// it cannot start; the window's thread never waits for it.
class SpeechEngineHost : public QObject
{
    Q_OBJECT
public:
    // Made on the speech thread; null when no engine is installed.
    using EngineFactory = std::function<std::unique_ptr<QTextToSpeech>()>;

    explicit SpeechEngineHost(EngineFactory factory);
    ~SpeechEngineHost() override;

    // Speech thread.
    void open();
    void say(const QString &text);

signals:
    // Empty when the engine works; otherwise why not, in the pilot's words.
    void opened(const QString &failure);
    void failed(const QString &reason);
    void finishedSpeaking();

private:
    QString check(QTextToSpeech &engine) const;

    EngineFactory m_factory;
    std::unique_ptr<QTextToSpeech> m_engine;
    bool m_saying = false;
};
