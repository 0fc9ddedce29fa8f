// dtelemetry-cli logbook: a folder scanned once, its flights listed as a
// table and as csv, one shown, and the command line's mistakes refused; a
// radio's log scanned as flights; the report of a flight by its number.

#include "CliRun.h"
#include "FlightModel.h"
#include "SimulatedFlight.h"
#include "SimulatedRadioLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The capture's name carries the same moment, 11-58-40. Offsets in the tests count from here: a
// take-off at 620 s is 12:09:00Z.
constexpr qint64 StartUtcMs = 1718366320000; // 2024-06-14T11:58:40Z

// The first page's text, as pdftotext reads it.
QString firstPage(const QString &pdf)
{
    // The line breaks are kept here, unlike a single-line reading, so patterns matched against the
    // page have to allow any white space between a caption and its value. A failed pdftotext gives
    // an empty string.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const CliRun run = CliRun::finish(process);
    return run.exitCode == 0 ? QString::fromUtf8(run.out) : QString();
}

// "Начало\n01.05.2024 10:00:12": the report's start, as its summary writes it.
QString reportedStart(const QString &page)
{
    // The pattern is built once and reused. Without a match captured(1) is empty, which can't
    // equal a formatted moment, so the comparison in the caller fails.
    static const QRegularExpression start(QStringLiteral("Начало\\s+(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)"));
    return start.match(page).captured(1);
}

// The report writes local time, and the program is started here without a zone of its own, so the
// expected text is made in the zone this process shares with it.
QString localMoment(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// id and start of each flight, as "logbook list --csv" gives them.
QList<std::pair<QString, qint64>> listed(const QString &db)
{
    // Row 0 is the header, so reading starts at 1. Splitting at bare commas is enough for the
    // first two fields, which stand before the model's free text. If the command prints nothing
    // the list comes back empty, and the callers' check of its size reports it.
    QList<std::pair<QString, qint64>> flights;
    const CliRun csv = CliRun::of({"logbook", "list", "--csv", "--db", db});
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        flights.append({QString::fromLatin1(fields[0]),
                        QDateTime::fromString(QString::fromLatin1(fields[1]), Qt::ISODateWithMs).toMSecsSinceEpoch()});
    }
    return flights;
}

} // namespace

// initTestCase prepares one folder of captures that the tests read and don't change. Each test
// that scans uses a logbook of its own name, so a scan in one can't turn another's captures into
// already known ones, and the tests don't depend on their order.
class TestCliLogbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanListShow();
    void theWindowsLogbookByDefault();
    void mistakes_data();
    void mistakes();
    void radioLogScanned();
    void reportByFlightNumber();
    void reportByFlightNumberRefused_data();
    void reportByFlightNumberRefused();

private:
    QTemporaryDir m_dir;
    QString m_captures;
    // Looked up once in initTestCase; the tests that read a PDF skip on it.
    bool m_havePdfToText = false;
};

void TestCliLogbook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The window's logbook is found through the home: a home of the test's
    // own, so a run outside ctest leaves the user's untouched too.
    qputenv("HOME", m_dir.filePath("home").toLocal8Bit());
    // When set, this variable takes precedence over the home's .local/share, so a value inherited
    // from the user would lead the program past the new HOME.
    qputenv("XDG_DATA_HOME", m_dir.filePath("home/.local/share").toLocal8Bit());
    QVERIFY(QDir().mkpath(m_dir.filePath("home")));
    m_havePdfToText = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    m_captures = m_dir.filePath("captures");
    QVERIFY(QDir().mkpath(m_captures));
    // Two full cycles of the flight model put two flights into one capture, which lets the tests
    // tell a flight from the file it came from.
    const SimulatedFlight sim = SimulatedFlight::run(5, qint64(2 * dtsim::FlightModel::cycleSeconds() * 1000));
    QCOMPARE(sim.writeCapture(m_captures + "/telemetry_2024-06-14_11-58-40.dtlog", StartUtcMs), QString());
    // Three bytes under a capture's name: a file the scan finds but can't read. It gives the scan
    // something to skip.
    QFile bad(m_captures + "/telemetry_2024-06-14_13-00-00.dtlog");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("cut");
}

void TestCliLogbook::scanListShow()
{
    const QString db = m_dir.filePath("logbook.sqlite");
    const CliRun scan = CliRun::of({"logbook", "scan", m_captures, "--db", db});
    QCOMPARE(scan.exitCode, 0);
    // Both files count as new, the unreadable one included, and the two flights come from the good
    // one.
    QCOMPARE(scan.out, QByteArray("Новых захватов: 2, полётов: 2, пропущено: 1\n"));
    QVERIFY2(scan.err.contains("пропущен: ") && scan.err.contains("telemetry_2024-06-14_13-00-00.dtlog"),
             qPrintable(scan.err));
    // The second scan must find nothing new, and must not report the unreadable file again either.
    // It also passes --db joined by an equals sign, where the first gave the value as a separate
    // argument.
    const CliRun again = CliRun::of({"logbook", "scan", m_captures, "--db=" + db});
    QCOMPARE(again.out, QByteArray("Новых захватов: 0, полётов: 0, пропущено: 0\n"));

    const CliRun csv = CliRun::of({"logbook", "list", "--csv", "--db", db});
    QCOMPARE(csv.exitCode, 0);
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    // A header and two flights. The newest comes first, so lines[1] is the flight of the second
    // cycle.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("id,start,end,duration_s,model,sender,"));
    const QList<QByteArray> newest = lines[1].split(',');
    // A plain split gives 16 fields as long as no value holds a comma; the checks below go by
    // position, so a column added or moved has to be followed here.
    QCOMPARE(newest.size(), 16);
    // Take-off at 620 s, landing at 1160 s.
    QVERIFY(std::abs(newest[3].toDouble() - 540) < 6);
    QCOMPARE(QString::fromUtf8(newest[4]), QStringLiteral("датчики FrSky 4S"));
    QCOMPARE(newest[5], QByteArray("frsky"));
    // The take-off as an offset into the capture, in seconds. The start column must agree with it:
    // 11:58:40 + 620 s = 12:09:00.
    QVERIFY(std::abs(newest[14].toDouble() - 620) < 4);
    QVERIFY(newest[1].startsWith("2024-06-14T12:09:"));

    const CliRun table = CliRun::of({"logbook", "list", "--db", db});
    QCOMPARE(table.exitCode, 0);
    const QString listed = QString::fromUtf8(table.out);
    // Two flights of about 540 s make about 18 minutes in the air. The text stops at "0:1" so that
    // a few seconds either way don't matter.
    QVERIFY2(listed.contains("Полётов: 2\nПо моделям:\n  датчики FrSky 4S: полётов 2, в воздухе 0:1"),
             qPrintable(listed));
    QVERIFY(listed.contains("По сезонам:\n  2024: полётов 2, "));

    // The number is taken from the list rather than assumed, so the test doesn't rely on how the
    // logbook numbers its flights.
    const QByteArray id = newest[0];
    const CliRun show = CliRun::of({"logbook", "show", QString::fromLatin1(id), "--db", db});
    QCOMPARE(show.exitCode, 0);
    const QString text = QString::fromUtf8(show.out);
    QVERIFY(text.startsWith("Полёт " + id + "\n"));
    QVERIFY(text.contains("Модель: датчики FrSky 4S\n"));
    QVERIFY(text.contains("Файл: " + QDir(m_captures).absoluteFilePath("telemetry_2024-06-14_11-58-40.dtlog")));
    QVERIFY(text.contains("по взлёту и посадке"));
    const CliRun missing = CliRun::of({"logbook", "show", "999", "--db", db});
    // A well-formed request for something that isn't there ends with 1; the mistakes in the
    // command line itself, tested below, end with 2.
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("нет полёта 999"));
}

void TestCliLogbook::theWindowsLogbookByDefault()
{
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry/logbook.sqlite";
    // The logbook must be absent first, or finding it after the scan would prove nothing. No --db
    // is given, so the file can appear here by the default path alone.
    QVERIFY(!QFile::exists(path));
    const CliRun scan = CliRun::of({"logbook", "scan", m_captures});
    QCOMPARE(scan.exitCode, 0);
    QVERIFY(QFile::exists(path));
    // The test's home is left as it was found.
    QVERIFY(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry").removeRecursively());
    QDir home(qEnvironmentVariable("HOME"));
    // rmdir removes a directory only when it is empty, so the inner one goes first. The results
    // are ignored: a directory that still holds something simply stays.
    home.rmdir(".local/share");
    home.rmdir(".local");
}

void TestCliLogbook::mistakes_data()
{
    // Each row pairs a faulty command line with the part of the message that names the fault, so a
    // refusal for another reason doesn't pass.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no action") << QStringList{"logbook"} << "не указано действие с журналом";
    QTest::newRow("unknown action") << QStringList{"logbook", "frob"} << "неизвестное действие с журналом: frob";
    QTest::newRow("scan without a folder") << QStringList{"logbook", "scan"} << "не указан каталог захватов";
    QTest::newRow("show without a number") << QStringList{"logbook", "show", "x"} << "show ждёт номер полёта";
    QTest::newRow("list with more") << QStringList{"logbook", "list", "extra"} << "лишний аргумент: extra";
    QTest::newRow("csv beside show") << QStringList{"logbook", "show", "1", "--csv"} << "--csv бывает только у list";
    QTest::newRow("db without a value") << QStringList{"logbook", "list", "--db"} << "нет значения у --db";
    QTest::newRow("sender is not the logbook's")
        << QStringList{"logbook", "list", "--sender", "inav"} << "неизвестный параметр для этой команды: --sender";
}

void TestCliLogbook::mistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = CliRun::of(arguments);
    // A refused command explains itself on standard error with the logbook's own usage and leaves
    // standard output empty, so a script reading the output gets no half result.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.contains("Использование: dtelemetry-cli logbook"));
    QVERIFY(run.out.isEmpty());
}

void TestCliLogbook::radioLogScanned()
{
    const QString sd = m_dir.filePath("LOGS");
    QVERIFY(QDir().mkpath(sd));
    // A QDateTime made from a date and a time alone is local time. The second session starts 1800
    // s later, at 10:30.
    const QDateTime morning(QDate(2024, 5, 1), QTime(10, 0));
    const QList<SimulatedRadioLog::Session> sessions{{morning, 10, 90, 30}, {morning.addSecs(1800), 20, 60, 20}};
    QCOMPARE(SimulatedRadioLog::write(sd + "/Quad-2024-05-01.csv", sessions), QString());
    const QString db = m_dir.filePath("radio.sqlite");
    const CliRun scan = CliRun::of({"logbook", "scan", sd, "--db", db});
    QCOMPARE(scan.exitCode, 0);
    // One log file counts as one capture and still yields two flights, one for each session.
    QCOMPARE(scan.out, QByteArray("Новых захватов: 1, полётов: 2, пропущено: 0\n"));
    const QList<std::pair<QString, qint64>> flights = listed(db);
    QCOMPARE(flights.size(), 2);
    // Newest first.
    QVERIFY(std::abs(flights[0].second - sessions[1].takeOffMs()) <= 2000);
    QVERIFY(std::abs(flights[1].second - sessions[0].takeOffMs()) <= 2000);

    // The skip comes after the scan's own checks, so those run even where pdftotext is missing.
    if (!m_havePdfToText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = m_dir.filePath("radio-flight.pdf");
    const CliRun report = CliRun::of({"report", flights[0].first, "--db", db, "-o", pdf});
    QVERIFY2(report.exitCode == 0, qPrintable(report.err));
    const QString page = firstPage(pdf);
    // The report must start at the moment the logbook lists for this flight, the later session,
    // not at the beginning of the log file.
    QCOMPARE(reportedStart(page), localMoment(flights[0].second));
    QVERIFY2(page.contains("Quad-2024-05-01.csv"), qPrintable(page));
}

void TestCliLogbook::reportByFlightNumber()
{
    if (!m_havePdfToText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString db = m_dir.filePath("report.sqlite");
    QCOMPARE(CliRun::of({"logbook", "scan", m_captures, "--db", db}).exitCode, 0);
    const QList<std::pair<QString, qint64>> flights = listed(db);
    QCOMPARE(flights.size(), 2);
    // If both flights had the same start, the loop below couldn't tell whether a number had opened
    // the right one.
    QVERIFY(flights[0].second != flights[1].second);
    // Each number its own flight of the one capture, not the capture's start.
    for (const auto &[id, startUtcMs] : flights) {
        const QString pdf = m_dir.filePath("flight-" + id + ".pdf");
        const CliRun run = CliRun::of({"report", id, "--db", db, "-o", pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString page = firstPage(pdf);
        QCOMPARE(reportedStart(page), localMoment(startUtcMs));
        QVERIFY2(page.contains("telemetry_2024-06-14_11-58-40.dtlog"), qPrintable(page));
        // Take-off to landing, about nine minutes, not the capture's twenty-odd.
        QVERIFY2(page.contains(QRegularExpression("Длительность\\s+0:0[89]:")), qPrintable(page));
    }

    // A file of that name is a file: its report starts with it.
    const QString work = m_dir.filePath("work");
    QVERIFY(QDir().mkpath(work));
    // The copy is named with nothing but the flight's number, and the program runs in that folder,
    // so the argument fits both a file and a flight. The file must win: the report then starts at
    // 11:58:40Z, the capture's start, and not at a take-off.
    QVERIFY(QFile::copy(m_captures + "/telemetry_2024-06-14_11-58-40.dtlog", work + "/" + flights[0].first));
    const CliRun file = CliRun::of({"report", flights[0].first, "--db", db, "-o", "file.pdf"}, work);
    QVERIFY2(file.exitCode == 0, qPrintable(file.err));
    QCOMPARE(reportedStart(firstPage(work + "/file.pdf")), localMoment(StartUtcMs));
}

void TestCliLogbook::reportByFlightNumberRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // This is just the path. The rows are built before the test body runs, and the body creates
    // the logbook there.
    const QString db = m_dir.filePath("refused.sqlite");
    QTest::newRow("no such flight") << QStringList{"report", "999", "--db", db, "-o", m_dir.filePath("x.pdf")} << 1
                                    << "нет полёта 999 в журнале";
    QTest::newRow("no logbook") << QStringList{"report", "1", "--db", m_dir.filePath("none.sqlite"), "-o", m_dir.filePath("x.pdf")}
                                << 1 << "нет журнала полётов";
    QTest::newRow("a part of a flight")
        << QStringList{"report", "1", "--from", "10", "--db", db, "-o", m_dir.filePath("x.pdf")} << 2
        << "--from и --to бывают только с файлом записи";
}

void TestCliLogbook::reportByFlightNumberRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString db = m_dir.filePath("refused.sqlite");
    // The body runs once per row, three times in all; the first run makes the logbook and the
    // later ones find it.
    if (!QFile::exists(db))
        QCOMPARE(CliRun::of({"logbook", "scan", m_captures, "--db", db}).exitCode, 0);
    const CliRun run = CliRun::of(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refusal must leave nothing behind: no report, and no empty logbook created by merely
    // asking for one that doesn't exist.
    QVERIFY(!QFile::exists(m_dir.filePath("x.pdf")));
    QVERIFY(!QFile::exists(m_dir.filePath("none.sqlite")));
}

QTEST_GUILESS_MAIN(TestCliLogbook)
#include "tst_CliLogbook.moc"
