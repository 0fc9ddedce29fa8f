// The alarms of dtelemetry-cli: record writes the journal beside its capture
// as each alarm comes, and decode --format alarms prints the very lines the
// monitor raises while a replay of the recording plays, as in the window.

#include "CliRun.h"
#include "ExportTestFiles.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "alarms/AlarmSettings.h"
#include "alarmwatch/AlarmMonitor.h"
#include "capture/CaptureWriter.h"
#include "core/SilentView.h"
#include "session/ReplaySource.h"
#include "session/TelemetrySession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

using namespace ExportTestFiles;

namespace {

using Run = CliRun;

Run cli(const QStringList &arguments)
{
    return CliRun::of(arguments);
}

QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

QStringList kindsOf(const QStringList &journal)
{
    QStringList kinds;
    for (const QString &line : journal)
        kinds << line.section(u' ', 1);
    return kinds;
}

QByteArray linkFrame(int up, int down)
{
    QByteArray frame("\x7E\xFE", 2);
    for (int value : {100, 100, up, down, 0, 0, 0, 0})
        frame += char(value);
    return frame + '\x7E';
}

// A one-cell reading 0x5E 06 lo hi 0x5E, carried in user-data frames of six bytes at most.
QByteArray cellFrame(double volts)
{
    int steps = int(std::lround(volts * 500));
    while (QByteArray("\x5D\x5E\x7D\x7E", 4).contains(char(steps & 0xFF)))
        ++steps;
    const quint16 value = quint16((steps >> 8) | (steps & 0xFF) << 8);
    const QByteArray hub{"\x5E", 1};
    const QByteArray bytes = hub + char(0x06) + char(value & 0xFF) + char(value >> 8) + hub;
    QByteArray stream;
    for (qsizetype i = 0; i < bytes.size(); i += 6) {
        const QByteArray part = bytes.mid(i, 6);
        stream +=
            QByteArray("\x7E\xFD", 2) + char(part.size()) + char(0) + part.leftJustified(6, '\0') + '\x7E';
    }
    return stream;
}

// The link frames stop at 3 s while the sensors' data goes on to 6 s: the
// link is lost at 4.5 s, which no frame tells, only a tick.
QString writeLinkGoneHubOn(const QString &path)
{
    CaptureWriter writer;
    if (!writer.open(path, QStringLiteral("x"), StartUtcMs, 0))
        return QStringLiteral("cannot create ") + path;
    for (qint64 ms = 0; ms <= 6000; ms += 40) {
        QByteArray bytes = ms <= 3000 ? linkFrame(90, 95) : QByteArray();
        if (ms % 200 == 0)
            bytes += cellFrame(3.1);
        if (!bytes.isEmpty()) {
            if (const QString failure = writer.append(bytes, ms); !failure.isEmpty())
                return failure;
        }
    }
    return writer.close();
}

// The battery alarm is off by default; this one fires on any pack.
AlarmSettings batteryAlarmOn()
{
    AlarmSettings settings;
    settings.rule(AlarmId::BatteryLow).enabled = true;
    settings.rule(AlarmId::BatteryLow).threshold = 20;
    return settings;
}

// The journal the monitor raises while the replay plays, ticked by its own timer.
QStringList playedJournal(const QString &capture, const AlarmSettings &settings)
{
    SilentView view;
    TelemetrySession session(view);
    AlarmMonitor monitor(session);
    monitor.setSettings(settings);
    QString error;
    if (!session.startReplay(capture, &error))
        return {error};
    QSignalSpy finished(session.replay(), &ReplaySource::finished);
    session.replay()->setSpeed(16);
    if (!finished.wait(60000))
        return {QStringLiteral("the replay did not finish")};
    // The timer goes on looking at the end.
    QTest::qWait(3 * AlarmMonitor::TickMs);
    return monitor.journal();
}

} // namespace

class TestCliAlarms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodePrintsTheJournalOfTheReplay_data();
    void decodePrintsTheJournalOfTheReplay();
    void recordWritesTheJournalBesideTheCapture();
    void unreadableSettingsAreNamed();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_flight;
    QString m_linkGone;
    QString m_batteryIni;
};

void TestCliAlarms::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A zone away from UTC, for this process and the program alike: the
    // journal tells the time of day where the pilot is.
    qputenv("TZ", "Asia/Novosibirsk");
    m_flight = path(QStringLiteral("flight.dtlog"));
    QCOMPARE(SimulatedFlight::run(1, 120'000).writeCapture(m_flight, StartUtcMs), QString());
    m_linkGone = path(QStringLiteral("link-gone.dtlog"));
    QCOMPARE(writeLinkGoneHubOn(m_linkGone), QString());
    // The settings as the window keeps them.
    m_batteryIni = path(QStringLiteral("battery.ini"));
    QSettings ini(m_batteryIni, QSettings::IniFormat);
    batteryAlarmOn().save(ini);
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

void TestCliAlarms::decodePrintsTheJournalOfTheReplay_data()
{
    QTest::addColumn<QString>("capture");
    QTest::addColumn<bool>("batteryIni");
    QTest::addColumn<QString>("mustHave");
    QTest::newRow("default thresholds") << "flight" << false << "Сигнал критический: тревога, ";
    QTest::newRow("thresholds from an ini file") << "flight" << true << "Батарея низкая: тревога, ";
    // 4.5 s into a recording started 14:03:22 UTC, at UTC+7.
    QTest::newRow("link gone, sensors on")
        << "link-gone" << false << "21:03:26.500 Телеметрия потеряна: тревога";
}

void TestCliAlarms::decodePrintsTheJournalOfTheReplay()
{
    QFETCH(QString, capture);
    QFETCH(bool, batteryIni);
    QFETCH(QString, mustHave);
    capture = path(capture + QStringLiteral(".dtlog"));
    const QStringList settingsOption =
        batteryIni ? QStringList{QStringLiteral("--alarms"), m_batteryIni} : QStringList();

    const Run printed = cli(
        QStringList{QStringLiteral("decode"), capture, QStringLiteral("--format"), QStringLiteral("alarms")} +
        settingsOption);
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.err, QString());
    const QStringList lines = linesOf(printed.out);
    QVERIFY2(printed.out.endsWith('\n'), printed.out.constData());
    QVERIFY2(lines.join(u'\n').contains(mustHave), printed.out.constData());
    // Each line as the journal beside a capture has it: the time of day, then the alarm.
    for (const QString &line : lines)
        QVERIFY2(QTime::fromString(line.left(12), QStringLiteral("HH:mm:ss.zzz")).isValid(),
                 qPrintable(line));

    const QStringList played = playedJournal(capture, batteryIni ? batteryAlarmOn() : AlarmSettings());
    QCOMPARE(lines, played);
    // Without the ini the battery stays quiet: the file is what changed it.
    QCOMPARE(lines.join(u'\n').contains(QStringLiteral("Батарея низкая")), batteryIni);

    const QString target = path(QStringLiteral("journal-%1.txt").arg(QTest::currentDataTag()));
    const Run toFile = cli(QStringList{QStringLiteral("decode"), capture, QStringLiteral("--format"),
                                       QStringLiteral("alarms"), QStringLiteral("-o"), target} +
                           settingsOption);
    QCOMPARE(toFile.exitCode, 0);
    QCOMPARE(toFile.out, QByteArray());
    QCOMPARE(readAll(target), printed.out);
    QCOMPARE(QFileInfo(target).permissions() & QFile::ReadOther, QFile::ReadOther);
}

// A flight played into a pseudo-terminal at its own pace, with the battery
// alarm from the ini file: the line is in the journal while the recording
// runs, and the journal has what the capture's replay raises, then the link
// lost once the flight has ended.
void TestCliAlarms::recordWritesTheJournalBesideTheCapture()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString folder = path(QStringLiteral("record"));
    QProcess record;
    record.start(QStringLiteral(DTELEMETRY_CLI),
                 {QStringLiteral("record"), pty.slavePath(), QStringLiteral("--dir"), folder,
                  QStringLiteral("--alarms"), m_batteryIni});
    QVERIFY(record.waitForStarted());
    QString err;
    const auto readErr = [&] {
        err += QString::fromUtf8(record.readAllStandardError());
        return err;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("порт открыт, получаем данные")), 20000);
    const SimulatedFlight flight = SimulatedFlight::run(9, 6000);
    QElapsedTimer paced;
    paced.start();
    for (const SimulatedFlight::Chunk &chunk : flight.chunks) {
        while (paced.elapsed() < chunk.ms)
            QTest::qWait(5);
        QVERIFY(pty.write(chunk.bytes));
    }
    QStringList captures;
    QTRY_COMPARE((captures = QDir(folder).entryList({QStringLiteral("telemetry_*.dtlog")})).size(), 1);
    const QString capture = QDir(folder).filePath(captures.first());
    const QString journal =
        capture.left(capture.size() - int(qstrlen(".dtlog"))) + QStringLiteral(".alarms.txt");
    // Written as it comes, not at the end.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(journal).contains("Батарея низкая: тревога, "), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(readAll(journal).contains("Телеметрия потеряна: тревога"), 10000);
    QCOMPARE(record.state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(record.processId()), SIGTERM), 0);
    QVERIFY(record.waitForFinished(20000));
    QCOMPARE(record.exitCode(), 0);
    QVERIFY2(!readErr().contains(QStringLiteral("журнал тревог")), qPrintable(err));

    const QStringList live = linesOf(readAll(journal));
    const Run decoded = cli({QStringLiteral("decode"), capture, QStringLiteral("--format"),
                             QStringLiteral("alarms"), QStringLiteral("--alarms"), m_batteryIni});
    QCOMPARE(decoded.exitCode, 0);
    // The silence after the last read is not in the capture.
    QCOMPARE(kindsOf(live), kindsOf(linesOf(decoded.out)) + QStringList{"Телеметрия потеряна: тревога"});
}

// As the window does: the key is named, its default kept, the work done.
void TestCliAlarms::unreadableSettingsAreNamed()
{
    const QString bad = path(QStringLiteral("bad.ini"));
    {
        QSettings ini(bad, QSettings::IniFormat);
        ini.setValue(QStringLiteral("alarms/telemetryLost/threshold"), QStringLiteral("soon"));
    }
    const Run run = cli({QStringLiteral("decode"), m_linkGone, QStringLiteral("--format"),
                         QStringLiteral("alarms"), QStringLiteral("--alarms"), bad});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QStringLiteral("dtelemetry-cli: настройки тревог не прочитались "
                                     "(alarms/telemetryLost/threshold), взяты значения по умолчанию\n"));
    QVERIFY2(run.out.contains("21:03:26.500 Телеметрия потеряна: тревога"), run.out.constData());
}

QTEST_GUILESS_MAIN(TestCliAlarms)
#include "tst_CliAlarms.moc"
