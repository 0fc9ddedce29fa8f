// What the pilot hears: the voice, else tones, else the beep, with the step
// down said once; the queue of callouts; mute; the tones' WAV.

#include "app/alarms/AlarmVoice.h"
#include "app/alarms/SpeechOutput.h"
#include "app/alarms/ToneWave.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>
#include <QThread>
#include <QtEndian>

#include <atomic>

namespace {

// One entry for each play() call, in call order. A test hands the same vector to all its fake
// outputs, so the order holds across outputs as well as within one.
struct Played
{
    QString text;
    AlarmSeverity severity;
};

// Records callouts instead of sounding them, and leaves it to the test to say when one ends or the
// output breaks. The vector it writes to is borrowed and must outlive it.
class FakeOutput : public CalloutOutput
{
public:
    FakeOutput(QString name, QString failure, std::vector<Played> *played)
        : m_name(std::move(name)), m_failure(std::move(failure)), m_played(played)
    {
    }
    // An empty string means the output works. A reason given to the constructor makes it fail from
    // the start, one given to breakDown() makes it fail later.
    QString failure() const override { return m_failure; }
    void play(const QString &text, AlarmSeverity severity) override
    {
        // The output's name goes in front, so "голос:Сигнал низкий" shows both what was said and
        // which output said it.
        m_played->push_back({m_name + u':' + text, severity});
        // Stays busy until the test calls finish(), which keeps later callouts waiting. With
        // neverBusy set it is free again as soon as play() returns.
        busy = !neverBusy;
    }
    bool isBusy() const override { return busy; }
    QString name() const override { return m_name; }

    // Ends the current callout. The flag is cleared before the report, so whoever asks isBusy() in
    // answer to it finds the output free.
    void finish()
    {
        busy = false;
        reportIdle();
    }
    // Fails a working output. The reason is stored first, so failure() already agrees with the
    // report when it is acted on. The busy flag is left alone: a hand-over has to work even when
    // no end of the current callout is ever reported.
    void breakDown(const QString &reason)
    {
        m_failure = reason;
        reportFailure(reason);
    }
    bool busy = false;
    bool neverBusy = false; // as the system's beep

private:
    QString m_name;
    QString m_failure;
    std::vector<Played> *m_played;
};

// Drops the severities, so that one list comparison checks the words, the output and the order
// together.
QStringList texts(const std::vector<Played> &played)
{
    QStringList out;
    for (const Played &p : played)
        out << p.text;
    return out;
}

// A voice that works until told otherwise, and one output after it.
struct VoiceThenFallback
{
    // Declared before the voice and so destroyed after it, because the outputs keep a pointer to
    // this vector. For the same reason the struct must stay where it was built: a moved one would
    // leave the outputs writing to the old address.
    std::vector<Played> played;
    // These two pointers own nothing. They are for driving the fakes while the voice holds them.
    FakeOutput *speech = nullptr;
    FakeOutput *fallback = nullptr;
    std::unique_ptr<AlarmVoice> voice;

    explicit VoiceThenFallback(const QString &fallbackName)
    {
        AlarmVoice::Outputs outputs;
        outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("голос"), QString(), &played));
        outputs.push_back(std::make_unique<FakeOutput>(fallbackName, QString(), &played));
        // Taken before the vector is moved away. Moving a unique_ptr does not move the object it
        // points to, so the addresses stay good afterwards.
        speech = static_cast<FakeOutput *>(outputs[0].get());
        fallback = static_cast<FakeOutput *>(outputs[1].get());
        voice = std::make_unique<AlarmVoice>(std::move(outputs));
    }
};

} // namespace

class TestAlarmVoice : public QObject
{
    Q_OBJECT

private slots:
    void noSpeechEngineFallsBackOnce();
    void outputsThatFailAtStartAreSkippedInOneNotice();
    void outputFailingLaterHandsOver();
    void everyWaitingCalloutSoundsOnABeep();
    void criticalFirstAndNoDuplicates();
    void mutedSaysNothingButTheTestIsHeard();
    void engineThatNeverOpensHandsOverToTones();
    void engineThatCannotStartHandsOverToTones();
    void toneWaves();
};

// No speech plugin is installed here: the real voice must say so and hand over.
void TestAlarmVoice::noSpeechEngineFallsBackOnce()
{
    if (!QTextToSpeech::availableEngines().isEmpty())
        QSKIP("a speech engine is installed here; the fallback is covered with fakes below");
    std::vector<Played> played;
    AlarmVoice::Outputs outputs;
    outputs.push_back(std::make_unique<SpeechOutput>());
    outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("сигналы"), QString(), &played));
    AlarmVoice voice(std::move(outputs));
    // The spy must be in place before start(), since the notice is expected by the time start()
    // returns.
    QSignalSpy notices(&voice, &AlarmVoice::notice);
    voice.start();
    QCOMPARE(notices.count(), 1);
    const QString notice = notices.at(0).at(0).toString();
    QVERIFY2(notice.contains(QStringLiteral("голос — отказ")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("qt6-speech-speechd-plugin")), qPrintable(notice));
    QVERIFY(voice.statusText().contains(QStringLiteral("сигналы")));

    // The first callout plays at once and keeps the fake busy, so the second only waits and just
    // one text is recorded. The notice count below stays at one: speaking does not announce the
    // fallback again.
    voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
    voice.say(QStringLiteral("Сигнал низкий"), AlarmSeverity::Warning);
    QCOMPARE(texts(played), QStringList{"сигналы:Телеметрия потеряна"});
    QCOMPARE(played.front().severity, AlarmSeverity::Critical);
    QCOMPARE(notices.count(), 1);
}

void TestAlarmVoice::outputsThatFailAtStartAreSkippedInOneNotice()
{
    std::vector<Played> played;
    AlarmVoice::Outputs outputs;
    outputs.push_back(
        std::make_unique<FakeOutput>(QStringLiteral("голос"), QStringLiteral("нет модуля"), &played));
    outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("звуковые сигналы"),
                                                   QStringLiteral("нет звука"), &played));
    outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("системный сигнал"), QString(), &played));
    AlarmVoice voice(std::move(outputs));
    QSignalSpy notices(&voice, &AlarmVoice::notice);
    voice.start();
    QCOMPARE(notices.count(), 1);
    // The whole sentence is compared: each failed output with its reason, in the order they were
    // given, then the one that took over.
    QCOMPARE(
        notices.at(0).at(0).toString(),
        QStringLiteral("Озвучка тревог: голос — отказ (нет модуля); звуковые сигналы — отказ (нет звука); "
                       "теперь тревоги звучат так: системный сигнал."));
    voice.say(QStringLiteral("Сигнал критический"), AlarmSeverity::Critical);
    QCOMPARE(texts(played), QStringList{"системный сигнал:Сигнал критический"});
}

void TestAlarmVoice::outputFailingLaterHandsOver()
{
    VoiceThenFallback outputs(QStringLiteral("сигналы"));
    AlarmVoice &voice = *outputs.voice;
    QSignalSpy notices(&voice, &AlarmVoice::notice);
    voice.start();
    // Starting on the first output is the normal case and gives no notice.
    QCOMPARE(notices.count(), 0);
    // This one occupies the voice, so the next has to wait. After the breakdown only the waiting
    // one goes to the fallback; the one already begun is not repeated there.
    voice.say(QStringLiteral("Сигнал низкий"), AlarmSeverity::Warning);
    voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
    outputs.speech->breakDown(QStringLiteral("синтез речи сообщил об ошибке"));
    // The callout waiting is not lost with the voice.
    QTRY_COMPARE(texts(outputs.played), (QStringList{"голос:Сигнал низкий", "сигналы:Телеметрия потеряна"}));
    QCOMPARE(notices.count(), 1);
    QVERIFY(notices.at(0).at(0).toString().contains(QStringLiteral("синтез речи сообщил об ошибке")));
}

// The beep is never busy and never reports the end of a callout: every
// callout waiting when it takes over must still sound.
void TestAlarmVoice::everyWaitingCalloutSoundsOnABeep()
{
    VoiceThenFallback outputs(QStringLiteral("сигнал"));
    outputs.fallback->neverBusy = true;
    AlarmVoice &voice = *outputs.voice;
    voice.start();
    // Set by hand, with nothing played, so both callouts below are queued and neither reaches the
    // voice.
    outputs.speech->busy = true; // an engine still opening
    voice.say(QStringLiteral("Сигнал низкий"), AlarmSeverity::Warning);
    voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
    outputs.speech->breakDown(QStringLiteral("синтез речи не ответил"));
    QTRY_COMPARE(texts(outputs.played), (QStringList{"сигнал:Телеметрия потеряна", "сигнал:Сигнал низкий"}));
    QCOMPARE(voice.waiting(), std::size_t(0));
}

void TestAlarmVoice::criticalFirstAndNoDuplicates()
{
    std::vector<Played> played;
    AlarmVoice::Outputs outputs;
    auto only = std::make_unique<FakeOutput>(QStringLiteral("голос"), QString(), &played);
    // Kept for calling finish() once the voice owns the output.
    FakeOutput *out = only.get();
    outputs.push_back(std::move(only));
    AlarmVoice voice(std::move(outputs));
    voice.start();
    voice.say(QStringLiteral("Высота сто двадцать один метр"), AlarmSeverity::Warning); // plays at once
    voice.say(QStringLiteral("Сигнал низкий"), AlarmSeverity::Warning);
    // The same text is already waiting, so it is not queued twice: the count below is two, one
    // warning and the critical one.
    voice.say(QStringLiteral("Сигнал низкий"), AlarmSeverity::Warning);
    voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
    QCOMPARE(voice.waiting(), std::size_t(2));
    // One round for each waiting callout. The event loop is run after each finish(), so that a
    // next callout started from there is playing before it is finished in its turn. The critical
    // one overtakes the warning queued ahead of it.
    for (int i = 0; i < 2; ++i) {
        out->finish();
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(texts(played), (QStringList{"голос:Высота сто двадцать один метр",
                                             "голос:Телеметрия потеряна", "голос:Сигнал низкий"}));
}

void TestAlarmVoice::mutedSaysNothingButTheTestIsHeard()
{
    std::vector<Played> played;
    AlarmVoice::Outputs outputs;
    outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("голос"), QString(), &played));
    AlarmVoice voice(std::move(outputs));
    voice.start();
    voice.setMuted(true);
    voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
    QVERIFY(played.empty());
    // A test callout goes past the mute, which is still on here.
    voice.test(QStringLiteral("Проверка"));
    QCOMPARE(texts(played), QStringList{"голос:Проверка"});
}

// Where speech-dispatcher cannot start, opening the engine blocks: the
// window must go on, and the callouts must sound as tones.
void TestAlarmVoice::engineThatNeverOpensHandsOverToTones()
{
    // The semaphore, the flag and the list live outside the block below because the opening
    // function uses the first two by reference on a thread that outlives the voice.
    QSemaphore release;
    std::atomic<bool> returned{false};
    std::vector<Played> played;
    QPointer<const QThread> speechThread;
    {
        AlarmVoice::Outputs outputs;
        // Stands in for an engine that hangs while opening: it blocks until the test releases the
        // semaphore.
        auto speech = std::make_unique<SpeechOutput>(
            [&]() -> std::unique_ptr<QTextToSpeech> {
                release.acquire();
                returned = true;
                return nullptr;
            },
            200, 15000);
        // A QPointer turns null when its object is deleted, so it can be asked about the thread
        // after the voice is gone. It has to be taken before the output is moved away.
        speechThread = speech->speechThread();
        outputs.push_back(std::move(speech));
        outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("сигналы"), QString(), &played));
        AlarmVoice voice(std::move(outputs));
        QSignalSpy notices(&voice, &AlarmVoice::notice);
        voice.start();
        QCOMPARE(voice.outputName(), QStringLiteral("голос")); // still opening
        voice.say(QStringLiteral("Телеметрия потеряна"), AlarmSeverity::Critical);
        QVERIFY(played.empty()); // waits for the engine, for a while

        QTRY_COMPARE(texts(played), QStringList{"сигналы:Телеметрия потеряна"});
        QCOMPARE(notices.count(), 1);
        QVERIFY2(notices.at(0).at(0).toString().contains(QStringLiteral("синтез речи не ответил")),
                 qPrintable(notices.at(0).at(0).toString()));
        QCOMPARE(voice.outputName(), QStringLiteral("сигналы"));
    } // the voice goes while the engine still blocks: this must not wait for it
    // Still false, so the block was left while the opening function was blocked. A destructor that
    // waited for the thread would hang the test here, as the release comes only below.
    QVERIFY(!returned);
    QVERIFY(speechThread);

    // Needed before the test returns, since the blocked function still refers to this test's local
    // variables.
    release.release();
    QTRY_VERIFY(returned);
    QTRY_VERIFY(!speechThread); // the thread ends and goes once the engine lets go
}

// Unlike the case above, the opening function returns, but with an engine whose name matches no
// plugin. The notice therefore speaks of a failed start and not of a missing answer.
void TestAlarmVoice::engineThatCannotStartHandsOverToTones()
{
    std::vector<Played> played;
    AlarmVoice::Outputs outputs;
    outputs.push_back(std::make_unique<SpeechOutput>(
        [] { return std::make_unique<QTextToSpeech>(QStringLiteral("no-such-engine")); }, 5000, 15000));
    outputs.push_back(std::make_unique<FakeOutput>(QStringLiteral("сигналы"), QString(), &played));
    AlarmVoice voice(std::move(outputs));
    QSignalSpy notices(&voice, &AlarmVoice::notice);
    // Said without a call to start() first: the callout must still reach the tones, with one
    // notice.
    voice.say(QStringLiteral("Сигнал критический"), AlarmSeverity::Critical);
    QTRY_COMPARE(texts(played), QStringList{"сигналы:Сигнал критический"});
    QCOMPARE(notices.count(), 1);
    QVERIFY2(notices.at(0).at(0).toString().contains(QStringLiteral("синтез речи не запустился")),
             qPrintable(notices.at(0).at(0).toString()));
}

// Checks the header field by field at its fixed offsets, 44 bytes in all before the samples. WAV
// numbers are little-endian, hence the conversions. The critical pattern lasts 360 + 120 + 200 =
// 680 ms, at two bytes a sample.
void TestAlarmVoice::toneWaves()
{
    const QByteArray critical = ToneWave::make(ToneWave::criticalPattern());
    const QByteArray warning = ToneWave::make(ToneWave::warningPattern());
    for (const QByteArray &wav : {critical, warning}) {
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // The RIFF size leaves out the first eight bytes, which are the tag and the size field
        // itself.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1)); // mono
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(ToneWave::SampleRate));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
    }
    // Three beeps and their gaps: 3 × (120 + 60) + 200 ms less the last 60.
    QCOMPARE(critical.size() - 44, qsizetype(ToneWave::SampleRate) * 2 * (120 * 3 + 60 * 2 + 200) / 1000);
    QVERIFY(critical != warning);
    // The beeps sound, starting and ending in silence against clicks.
    const auto sample = [&](int i) { return qFromLittleEndian<qint16>(critical.constData() + 44 + 2 * i); };
    QCOMPARE(sample(0), qint16(0));
    // A tenth of a second of samples lies within the first beep of 120 ms, so the peak is sought
    // in sound and not in a gap. It must pass 15000 of the 32767 that 16 bits allow.
    int loudest = 0;
    for (int i = 0; i < ToneWave::SampleRate / 10; ++i)
        loudest = std::max(loudest, std::abs(int(sample(i))));
    QVERIFY(loudest > 15000);
}

QTEST_MAIN(TestAlarmVoice)
#include "tst_AlarmVoice.moc"
