// The radios' CSV logs in the logbook: told from other files by their
// content, each session's flight found against the log's truth, a broken
// log listed with its reason, a log the radio appended to read again with
// the pilot's notes kept, and a log brought in from elsewhere copied beside
// the logbook.

#include "SimulatedRadioLog.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookScan.h"
#include "logbookdb/RadioLogImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Session = SimulatedRadioLog::Session;

// No time zone is given, so Qt takes this as local time.
const QDateTime Morning(QDate(2024, 5, 1), QTime(10, 0));

// The second session starts 1800 s after the first, at 10:30 on the same day, so both belong in
// one day's file.
QList<Session> twoSessions()
{
    return {{Morning, 10, 90, 30}, {Morning.addSecs(1800), 20, 60, 20}};
}

// Replaces any earlier content. The folder must exist already, and the file is closed when the
// function returns.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Oldest first.
std::vector<LogbookEntry> oldestFirst(const LogbookDatabase &db)
{
    // The database lists the newest flight first. Reversed, index i of the flights matches index i
    // of the sessions.
    std::vector<LogbookEntry> flights = db.flights();
    std::reverse(flights.begin(), flights.end());
    return flights;
}

// Expects the flights oldest first and exactly one per session. The count is checked before the
// loop, which indexes both lists together.
void compareWithTruth(const std::vector<LogbookEntry> &flights, const QList<Session> &sessions)
{
    QCOMPARE(flights.size(), std::size_t(sessions.size()));
    for (int i = 0; i < sessions.size(); ++i) {
        const FoundFlight &f = flights[i].flight;
        // Take-off and landing may each be up to 2 s off the times the session itself reports.
        QVERIFY2(std::abs(f.startUtcMs - sessions[i].takeOffMs()) <= 2000,
                 qPrintable(QStringLiteral("flight %1 starts %2 ms off").arg(i).arg(f.startUtcMs - sessions[i].takeOffMs())));
        QVERIFY2(std::abs(f.endUtcMs - sessions[i].landingMs()) <= 2000,
                 qPrintable(QStringLiteral("flight %1 ends %2 ms off").arg(i).arg(f.endUtcMs - sessions[i].landingMs())));
        // The height is optional, so its presence is tested before it is read.
        QVERIFY(f.maxHeightM && std::abs(*f.maxHeightM - 40) < 2);
        QCOMPARE(flights[i].sourceKind, LogbookScan::radioLogKind());
    }
}

} // namespace

// Unlike a test with a local database, each one here finds a logbook already opened by init() in a
// fresh folder.
class TestRadioLogFlights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sessionsAreFlights();
    void appendedLogReadAgain();
    void importedCopy();
    void importRefused();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir and so destroyed before it: the logbook is closed before its folder is
    // removed.
    std::unique_ptr<LogbookDatabase> m_db;
};

void TestRadioLogFlights::init()
{
    // Closes the previous test's logbook first, because replacing m_dir deletes the folder its
    // file is in.
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<LogbookDatabase>();
    QVERIFY2(m_db->open(m_dir->filePath("logbook.sqlite")), qPrintable(m_db->errorText()));
}

// One folder holds a good log, a good log under a misleading name, a log with a heading and no
// rows, and a CSV of another kind. The first three are captures, the last is passed over.
void TestRadioLogFlights::sessionsAreFlights()
{
    const QString sd = m_dir->filePath("LOGS");
    QVERIFY(QDir().mkpath(sd));
    // The radio names its logs by model and day; the content tells them, not the name.
    QCOMPARE(SimulatedRadioLog::write(sd + "/Quad-2024-05-01.csv", twoSessions()), QString());
    // Dated a day later, so its one flight is the newest in the logbook.
    writeFile(sd + "/Quad-2024-05-01.txt.bak", SimulatedRadioLog::of({{Morning.addDays(1), 5, 40, 20}}));
    writeFile(sd + "/Broken-2024-05-02.csv", "Date,Time,RSSI,Alt(m)\n");
    // The extension fits but the columns are not a radio's. It must not appear even among the bad
    // files.
    writeFile(sd + "/readme.csv", "name,value\nx,1\n");

    LogbookScan scan(*m_db, AlarmSettings());
    QStringList seen;
    const LogbookScan::Outcome first = scan.scan({sd}, [&seen](int, int, const QString &path) {
        seen << QFileInfo(path).fileName();
        return true;
    });
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    // The files come in order of name, readme.csv is missing, and the last progress call has no
    // file.
    QCOMPARE(seen, QStringList({"Broken-2024-05-02.csv", "Quad-2024-05-01.csv", "Quad-2024-05-01.txt.bak", ""}));
    // Two readable logs and the broken one. The flights below are 2 from the day's log and 1 from
    // the .bak file.
    QCOMPARE(first.newCaptures, 3);
    QCOMPARE(first.flights, 3);
    QCOMPARE(first.bad.size(), 1);
    QVERIFY2(first.bad.front().contains("Broken-2024-05-02.csv") && first.bad.front().contains("нет ни одной строки"),
             qPrintable(first.bad.front()));
    QCOMPARE(m_db->badCaptures().size(), std::size_t(1));

    std::vector<LogbookEntry> flights = oldestFirst(*m_db);
    QCOMPARE(flights.size(), std::size_t(3));
    QVERIFY(flights[0].sourcePath.endsWith("/Quad-2024-05-01.csv"));
    QVERIFY(flights[1].sourcePath.endsWith("/Quad-2024-05-01.csv"));
    // Drops the flight of the .bak file, the newest, so that the remaining two can be held against
    // twoSessions().
    flights.pop_back();
    compareWithTruth(flights, twoSessions());
    // In the log, the second flight starts after the first session and the gap.
    QVERIFY(oldestFirst(*m_db)[1].flight.startMs > 1800 * 1000);

    const LogbookScan::Outcome again = scan.scan({sd});
    QCOMPARE(again.newCaptures, 0);
    // The broken log is reported when it is first read. It is known now, so an unchanged file is
    // not reported again.
    QCOMPARE(again.bad.size(), 0);
    QCOMPARE(m_db->flightCount(), 3);
}

// The file is scanned with one session, then rewritten under the same name with both, as an
// appended log would look.
void TestRadioLogFlights::appendedLogReadAgain()
{
    const QString path = m_dir->filePath("Quad-2024-05-01.csv");
    QList<Session> sessions = twoSessions();
    QCOMPARE(SimulatedRadioLog::write(path, sessions.mid(0, 1)), QString());
    LogbookScan scan(*m_db, AlarmSettings());
    QCOMPARE(scan.scan({m_dir->path()}).flights, 1);
    // Set between the two scans, so it can survive only if the second reading recognises the first
    // flight.
    QVERIFY(m_db->setNote(m_db->flights().front().id, "первый"));

    // The radio appended the afternoon's session to the day's file.
    QCOMPARE(SimulatedRadioLog::write(path, sessions), QString());
    // One changed file counts as one new capture, though one of its two flights was known already.
    QCOMPARE(scan.scan({m_dir->path()}).newCaptures, 1);
    const std::vector<LogbookEntry> flights = oldestFirst(*m_db);
    compareWithTruth(flights, sessions);
    QCOMPARE(flights[0].note, QStringLiteral("первый"));
    QCOMPARE(flights[1].note, QString());
}

void TestRadioLogFlights::importedCopy()
{
    const QString card = m_dir->filePath("card");
    QVERIFY(QDir().mkpath(card));
    const QString source = card + "/Quad-2024-05-01.csv";
    QCOMPARE(SimulatedRadioLog::write(source, twoSessions()), QString());
    // The folder is derived from the logbook's own path and does not exist yet. copyIn() has to
    // create it.
    const QString folder = RadioLogImport::folderBeside(m_db->path());
    QCOMPARE(folder, m_dir->filePath("radio-logs"));

    QString error;
    const QString copy = RadioLogImport::copyIn(source, folder, &error);
    QVERIFY2(!copy.isEmpty(), qPrintable(error));
    QCOMPARE(copy, folder + "/Quad-2024-05-01.csv");
    // The copy keeps the time of the source file, not the time of copying.
    QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(source).lastModified());
    // Brought again: the same copy.
    QCOMPARE(RadioLogImport::copyIn(source, folder, &error), copy);
    // Another log of the same name: a name of its own.
    const QString other = card + "/other/Quad-2024-05-01.csv";
    QVERIFY(QDir().mkpath(card + "/other"));
    // Same file name but only the second session, so the content differs from the copy already
    // there.
    QCOMPARE(SimulatedRadioLog::write(other, twoSessions().mid(1)), QString());
    // The name is taken by other content, so a number is put before the extension and the first
    // copy is left alone.
    QCOMPARE(RadioLogImport::copyIn(other, folder, &error), folder + "/Quad-2024-05-01-2.csv");

    // The card wiped: the flights stay readable from the copies.
    QVERIFY(QDir(card).removeRecursively());
    // The first copy gives 2 flights and the numbered one 1.
    QCOMPARE(LogbookScan(*m_db, AlarmSettings()).scan({folder}).flights, 3);
    for (const LogbookEntry &e : m_db->flights())
        QVERIFY(QFile::exists(e.sourcePath));
}

// A refused import returns an empty path and puts the reason in the error text.
void TestRadioLogFlights::importRefused()
{
    const QString folder = m_dir->filePath("radio-logs");
    writeFile(m_dir->filePath("notes.csv"), "name,value\n");
    QString error;
    QCOMPARE(RadioLogImport::copyIn(m_dir->filePath("notes.csv"), folder, &error), QString());
    QVERIFY2(error.endsWith("notes.csv: не журнал пульта EdgeTX или OpenTX"), qPrintable(error));
    // A missing file is told apart from a file that is no radio log: each has its own message.
    QCOMPARE(RadioLogImport::copyIn(m_dir->filePath("absent.csv"), folder, &error), QString());
    QVERIFY2(error.startsWith("нет файла "), qPrintable(error));
    // Neither refusal may leave an empty folder behind, so the source has to be checked before the
    // folder is created.
    QVERIFY(!QFileInfo::exists(folder));
}

// Runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestRadioLogFlights)
#include "tst_RadioLogFlights.moc"
