// The logbook filled from a capture folder: each capture once, a flight
// across a reconnect as one, a bad capture listed with its reason; what the
// pilot adds; a damaged or newer database kept aside; a second instance
// reading only.

#include "FlightModel.h"
#include "SimulatedFlight.h"
#include "capture/CaptureWriter.h"
#include "logbookdb/LogbookDatabase.h"
#include "logbookdb/LogbookScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Wall-clock time of the simulation's zero. Both capture names and the expected UTC times are
// worked out from it.
constexpr qint64 StartUtcMs = 1718366320000; // 2024-06-14T11:58:40Z
// One flight per simulated cycle, so a run of three cycles has to give three flights in the
// logbook.
constexpr int Flights = 3;
// Where the first capture stops, in milliseconds of simulated time: 11:58:40 plus 250 s is
// 12:02:50, inside the first flight.
constexpr qint64 CutMs = 250000;
// Length of the dropout. The second capture begins at 250 s + 20 s = 270 s, which is 12:03:10, the
// time in its file name.
constexpr qint64 GapMs = 20000;

// The run is made on the first call and shared by all tests in the process. It is const, so each
// test cuts its captures from the same flights and one test cannot change another's data.
const SimulatedFlight &simulated()
{
    static const SimulatedFlight sim =
        SimulatedFlight::run(3, qint64(Flights * dtsim::FlightModel::cycleSeconds() * 1000));
    return sim;
}

// A session cut by a dropout in the first flight, and a file that is no capture.
void fillFolder(const QString &folder)
{
    // The checks below expand to a plain return, so this helper has to return void, and a failed
    // check leaves the helper, not the test that called it.
    const SimulatedFlight &sim = simulated();
    QCOMPARE(sim.writeCapture(folder + "/telemetry_2024-06-14_11-58-40.dtlog", StartUtcMs, 0, CutMs), QString());
    // The wall clock and the position in the simulation both move on by cut plus gap, so the two
    // captures stay on one time line. The upper bound, 1 << 30 ms, is about 12 days and so means
    // "to the end of the run".
    QCOMPARE(sim.writeCapture(folder + "/telemetry_2024-06-14_12-03-10.dtlog", StartUtcMs + CutMs + GapMs,
                              CutMs + GapMs, 1 << 30),
             QString());
    QFile bad(folder + "/telemetry_2024-06-15_10-00-00.dtlog");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Written apart from the next string because D is a hex digit: in one literal the escape would
    // run on and swallow it.
    bad.write("\x89");
    bad.write("DTLOG\r\n\x07 not this version");
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls init() before each test
// and each data row. Tests therefore share only the simulated run, never a folder or a logbook.
class TestLogbookDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void inTheUsersDataFolder();
    void scansEachCaptureOnce();
    void pilotsAdditions();
    void grownCapture();
    void earlierCaptureScannedLater();
    void emptyCaptureInADropout();
    void firstLogbookUpgraded();
    void keptAside_data();
    void keptAside();
    void secondInstanceReads();

private:
    // Holds the captures and the logbook of the running test. Databases are locals of the tests,
    // so they are closed by the time init() replaces this and the old folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLogbookDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Asks for the default path only and opens nothing there. The application name has to be set
// first, since it is expected as the folder name in the path.
void TestLogbookDatabase::inTheUsersDataFolder()
{
    QCoreApplication::setApplicationName(QStringLiteral("dtelemetry"));
    const QString path = LogbookDatabase::defaultPath();
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(path.endsWith(QStringLiteral("/dtelemetry/logbook.sqlite")));
}

// Follows one scan from the progress calls through the outcome to what the database gives back,
// then scans again to show that nothing is added.
void TestLogbookDatabase::scansEachCaptureOnce()
{
    fillFolder(m_dir->path());
    LogbookDatabase db;
    QVERIFY2(db.open(m_dir->filePath("logbook.sqlite")), qPrintable(db.errorText()));
    QVERIFY(db.isWritable());
    LogbookScan scan(db, AlarmSettings());
    QStringList seen;
    // The callback records the count done so far and the file about to be read. The expected list
    // shows one call before each file and a last one, 3/3, with no file name.
    const LogbookScan::Outcome first = scan.scan({m_dir->path()}, [&](int done, int total, const QString &path) {
        seen.append(QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(QFileInfo(path).fileName()));
        return true;
    });
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    // An unreadable file counts as a new capture too: two pieces of the session and the bad one
    // make 3.
    QCOMPARE(first.newCaptures, 3);
    QCOMPARE(seen, QStringList({"0/3 telemetry_2024-06-14_11-58-40.dtlog", "1/3 telemetry_2024-06-14_12-03-10.dtlog",
                                "2/3 telemetry_2024-06-15_10-00-00.dtlog", "3/3 "}));
    QCOMPARE(first.bad.size(), 1);
    QVERIFY(first.bad.front().contains("telemetry_2024-06-15_10-00-00.dtlog"));
    // The bad capture is stored as well as reported. That is how the second scan below can find 0
    // new captures and not 1.
    QCOMPARE(db.badCaptures().size(), std::size_t(1));
    QCOMPARE(db.badCaptures().front().readable, false);

    const std::vector<LogbookEntry> flights = db.flights();
    QCOMPARE(int(flights.size()), Flights);
    QCOMPARE(first.flights, Flights);
    // Newest first: the last is the one across the dropout, from the capture it began in.
    const LogbookEntry &across = flights.back();
    QCOMPARE(across.flight.pieces, 2);
    QVERIFY(across.sourcePath.endsWith("telemetry_2024-06-14_11-58-40.dtlog"));
    // startMs runs from the start of the capture the flight began in. Take-off is expected about
    // 20 s into it, give or take 3 s.
    QVERIFY(std::abs(across.flight.startMs - 20000) <= 3000);
    const dtsim::FlightModel::FlightPlan plan = dtsim::FlightModel::flightPlan(0);
    // The landing was recorded in the second capture, yet it must lie at the planned second
    // counted from the first capture's start. This fails if the gap is lost when the pieces are
    // joined.
    QVERIFY(std::abs(across.flight.endUtcMs - StartUtcMs - qint64(plan.landing * 1000)) <= 3000);
    QCOMPARE(across.model, QStringLiteral("датчики FrSky 4S"));
    // Reading one flight by its id has to give the same record as the list.
    QCOMPARE(db.flight(across.id)->flight.endUtcMs, across.flight.endUtcMs);

    // The expected total is summed from the listed flights, so a flight made of two pieces must
    // enter the totals once.
    qint64 sumMs = 0;
    for (const LogbookEntry &e : flights)
        sumMs += e.flight.durationMs();
    // All flights have the same model and the same year, so both groupings come down to one row
    // with the same numbers.
    for (const std::vector<LogbookTotals> &totals : {db.totalsByModel(), db.totalsBySeason()}) {
        QCOMPARE(totals.size(), std::size_t(1));
        QCOMPARE(totals.front().flights, Flights);
        QCOMPARE(totals.front().durationMs, sumMs);
    }
    QCOMPARE(db.totalsBySeason().front().key, QStringLiteral("2024"));

    // Again, and through a second connection: nothing new, nothing twice.
    const LogbookScan::Outcome again = scan.scan({m_dir->path()});
    QCOMPARE(again.newCaptures, 0);
    QCOMPARE(db.flightCount(), Flights);
}

// A note, a model name and the hidden mark are each written, then read back through the queries
// they affect.
void TestLogbookDatabase::pilotsAdditions()
{
    fillFolder(m_dir->path());
    LogbookDatabase db;
    QVERIFY(db.open(m_dir->filePath("logbook.sqlite")));
    LogbookScan(db, AlarmSettings()).scan({m_dir->path()});
    QCOMPARE(int(db.flights().size()), Flights);
    // A copy taken before any change. Its id, suggested model and source path are used for the
    // rest of the test.
    const LogbookEntry first = db.flights().front();
    QVERIFY(db.setNote(first.id, QStringLiteral("ветер 8 м/с")));
    QCOMPARE(db.flight(first.id)->note, QStringLiteral("ветер 8 м/с"));

    // The name is stored against the suggested model, not against one flight. All three flights
    // share that suggestion, so one call renames them all, and the totals are keyed by the new
    // name.
    QVERIFY(db.setModelName(first.flight.suggestedModel(), QStringLiteral("Скайуокер")));
    for (const LogbookEntry &e : db.flights())
        QCOMPARE(e.model, QStringLiteral("Скайуокер"));
    QCOMPARE(db.totalsByModel().front().key, QStringLiteral("Скайуокер"));

    // Hiding takes the flight out of the plain list and the totals: 3 becomes 2. flights(true)
    // still gives all 3, so the row is marked and not deleted.
    QVERIFY(db.setHidden(first.id, true));
    QCOMPARE(int(db.flights().size()), Flights - 1);
    QCOMPARE(int(db.flights(true).size()), Flights);
    QCOMPARE(db.totalsByModel().front().flights, Flights - 1);
    // The capture on disk must survive hiding, or the flight could not be brought back in full.
    QVERIFY(QFile::exists(first.sourcePath));
    QVERIFY(db.setHidden(first.id, false));
    QCOMPARE(int(db.flights().size()), Flights);
}

// A capture is scanned with one flight in it, then again under the same name with two. The note
// given in between has to stay with the first flight.
void TestLogbookDatabase::grownCapture()
{
    const SimulatedFlight &sim = simulated();
    const QString path = m_dir->filePath("telemetry_2024-06-14_11-58-40.dtlog");
    // One cycle holds one flight, so cutting at cycleMs and at 2 * cycleMs gives a file with one
    // flight and then with two.
    const qint64 cycleMs = qint64(dtsim::FlightModel::cycleSeconds() * 1000);
    QCOMPARE(sim.writeCapture(path, StartUtcMs, 0, cycleMs), QString());
    LogbookDatabase db;
    QVERIFY(db.open(m_dir->filePath("logbook.sqlite")));
    LogbookScan scan(db, AlarmSettings());
    // Still being written: left alone.
    QCOMPARE(scan.scan({m_dir->path()}, {}, {path}).newCaptures, 0);
    // The skipped scan must leave no trace of the file. Had it been recorded as known, this scan
    // would find no flight.
    QCOMPARE(scan.scan({m_dir->path()}).flights, 1);
    QVERIFY(db.setNote(db.flights().front().id, "first"));

    // The same file, grown by a second flight.
    QFile::remove(path);
    QCOMPARE(sim.writeCapture(path, StartUtcMs, 0, 2 * cycleMs), QString());
    // The path is already known but the content has changed, so the file counts as new and is read
    // again.
    QCOMPARE(scan.scan({m_dir->path()}).newCaptures, 1);
    const std::vector<LogbookEntry> flights = db.flights();
    QCOMPARE(int(flights.size()), 2);
    // The list is newest first: back() is the flight known before, which keeps its note, and
    // front() is the added one, which has none.
    QCOMPARE(flights.back().note, QStringLiteral("first"));
    QCOMPARE(flights.front().note, QString());
}

// Scans the two halves of the cut session in the wrong order and expects the same logbook as the
// right order gives.
void TestLogbookDatabase::earlierCaptureScannedLater()
{
    fillFolder(m_dir->path());
    const QString earlier = m_dir->filePath("telemetry_2024-06-14_11-58-40.dtlog");
    const QString later = m_dir->filePath("telemetry_2024-06-14_12-03-10.dtlog");
    LogbookDatabase db;
    QVERIFY(db.open(m_dir->filePath("logbook.sqlite")));
    LogbookScan scan(db, AlarmSettings());
    // The capture after the dropout first, as a folder copied in two goes gives it.
    const LogbookScan::Outcome first = scan.scan({later});
    QCOMPARE(first.newCaptures, 1);
    // With only the later capture read, the oldest entry is the tail of the cut flight. The note
    // is put there to see whether it survives the joining.
    QVERIFY(db.setNote(db.flights().back().id, "после обрыва"));

    const LogbookScan::Outcome second = scan.scan({earlier});
    QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
    QCOMPARE(second.newCaptures, 1);
    // The earlier capture's flight and the later one's first are one flight,
    // and the scans' counts add up to the logbook's.
    QCOMPARE(db.flightCount(), Flights);
    // Joining the earlier piece to a flight already counted must not count it again, or the two
    // outcomes would add up to more than 3.
    QCOMPARE(first.flights + second.flights, Flights);
    const std::vector<LogbookEntry> flights = db.flights();
    QCOMPARE(int(flights.size()), Flights);
    const LogbookEntry &across = flights.back();
    QCOMPARE(across.flight.pieces, 2);
    // The joined flight now begins in the earlier capture, so its source path moves there, and
    // startMs below is measured from that capture's start.
    QCOMPARE(across.sourcePath, earlier);
    QCOMPARE(across.note, QStringLiteral("после обрыва"));
    QVERIFY(std::abs(across.flight.startMs - 20000) <= 3000);
    const dtsim::FlightModel::FlightPlan plan = dtsim::FlightModel::flightPlan(0);
    QVERIFY(std::abs(across.flight.endUtcMs - StartUtcMs - qint64(plan.landing * 1000)) <= 3000);
    // The same as scanning both in order.
    LogbookDatabase inOrder;
    QVERIFY(inOrder.open(m_dir->filePath("in-order.sqlite")));
    QCOMPARE(LogbookScan(inOrder, AlarmSettings()).scan({earlier, later}).flights, Flights);
    const std::vector<LogbookEntry> expected = inOrder.flights();
    for (int i = 0; i < Flights; ++i) {
        // Times are compared exactly, without the 3 s allowed above: the order of scanning must
        // not shift them at all. Height and charge show that the figures of both pieces were
        // combined alike.
        QCOMPARE(flights[i].flight.startUtcMs, expected[i].flight.startUtcMs);
        QCOMPARE(flights[i].flight.endUtcMs, expected[i].flight.endUtcMs);
        QCOMPARE(flights[i].flight.maxHeightM, expected[i].flight.maxHeightM);
        QCOMPARE(flights[i].flight.mAh, expected[i].flight.mAh);
    }
    // Nothing read twice after.
    QCOMPARE(scan.scan({m_dir->path()}).newCaptures, 1); // the bad one
    QCOMPARE(db.flightCount(), Flights);
}

// A connection that got nothing in the dropout (a window killed before it
// could drop its empty capture) neither ends the flight nor holds the scan:
// it once followed itself for ever.
void TestLogbookDatabase::emptyCaptureInADropout()
{
    // Places an empty capture between the two halves and expects the flight to be joined across
    // it.
    fillFolder(m_dir->path());
    // Without the bad file, the three new captures expected below are the two halves and the empty
    // one.
    QVERIFY(QFile::remove(m_dir->filePath("telemetry_2024-06-15_10-00-00.dtlog")));
    {
        // The inner scope destroys the writer before the scan. Nothing is written after open(), so
        // the capture holds no telemetry.
        CaptureWriter empty;
        // Opened 260 s after the start, at 12:03:00, halfway through the gap from 12:02:50 to
        // 12:03:10. By time and by name it sorts between the halves.
        QVERIFY(empty.open(m_dir->filePath("telemetry_2024-06-14_12-03-00.dtlog"), "/dev/ttyUSB0",
                           StartUtcMs + CutMs + GapMs / 2, 0));
    }
    LogbookDatabase db;
    QVERIFY(db.open(m_dir->filePath("logbook.sqlite")));
    const LogbookScan::Outcome outcome = LogbookScan(db, AlarmSettings()).scan({m_dir->path()});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QCOMPARE(outcome.newCaptures, 3);
    QCOMPARE(db.flightCount(), Flights);
    const LogbookEntry across = db.flights().back();
    const dtsim::FlightModel::FlightPlan plan = dtsim::FlightModel::flightPlan(0);
    // The flight must still end at the planned landing, which only the capture after the empty one
    // contains.
    QVERIFY(std::abs(across.flight.endUtcMs - StartUtcMs - qint64(plan.landing * 1000)) <= 3000);
}

namespace {

// The schema of the first logbooks, before the radio's lowest signal.
void writeFirstLogbook(const QString &path)
{
    {
        // A named connection of its own. It and the query live in the inner scope because
        // removeDatabase() needs every object using the connection to be gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Qt's SQLite driver runs one statement per exec(), hence the list. The version is stamped
        // last, once the tables and rows are there. In the sample flight 20000 ms after the
        // capture's start of 1688205600000 gives start_utc 1688205620000, and 500000 ms gives
        // end_utc 1688206100000.
        for (const char *statement : {
                 "CREATE TABLE captures(id INTEGER PRIMARY KEY, path TEXT NOT NULL, kind TEXT NOT NULL,"
                 " fingerprint TEXT NOT NULL UNIQUE, start_utc INTEGER, duration_ms INTEGER, readable INTEGER NOT NULL,"
                 " problem TEXT NOT NULL DEFAULT '', carry TEXT, carry_flight_id INTEGER)",
                 "CREATE TABLE flights(id INTEGER PRIMARY KEY, capture_id INTEGER NOT NULL REFERENCES captures(id),"
                 " start_ms INTEGER NOT NULL, end_capture_id INTEGER NOT NULL REFERENCES captures(id),"
                 " end_ms INTEGER NOT NULL, start_utc INTEGER NOT NULL, end_utc INTEGER NOT NULL,"
                 " by_arming INTEGER NOT NULL, pieces INTEGER NOT NULL, sender TEXT NOT NULL, cells INTEGER NOT NULL,"
                 " suggested_model TEXT NOT NULL, max_height REAL, max_distance REAL, top_speed REAL, min_rssi INTEGER,"
                 " min_cell REAL, mah REAL NOT NULL, alarms TEXT NOT NULL, note TEXT NOT NULL DEFAULT '',"
                 " hidden INTEGER NOT NULL DEFAULT 0)",
                 "CREATE INDEX flights_by_start ON flights(start_utc)",
                 "CREATE INDEX captures_by_start ON captures(start_utc)",
                 "CREATE TABLE models(suggested TEXT PRIMARY KEY, name TEXT NOT NULL)",
                 "CREATE TABLE folders(path TEXT PRIMARY KEY)",
                 "INSERT INTO captures VALUES(1, '/old/telemetry_2023-07-01_10-00-00.dtlog', 'dtlog', '1:aa',"
                 " 1688205600000, 600000, 1, '', NULL, NULL)",
                 "INSERT INTO flights VALUES(1, 1, 20000, 1, 500000, 1688205620000, 1688206100000, 0, 1, 'frsky', 4,"
                 " 'датчики FrSky 4S', 80, 300, 60, 45, 3.7, 900, '', 'старый', 0)",
                 "PRAGMA user_version=1"})
            QVERIFY2(q.exec(QString::fromUtf8(statement)), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
}

} // namespace

// Opens a logbook with the old schema, adds flights to it and opens it once more. The old row must
// come through with its values, and the new column must work for new rows.
void TestLogbookDatabase::firstLogbookUpgraded()
{
    const QString path = m_dir->filePath("logbook.sqlite");
    writeFirstLogbook(path);
    {
        // The scope closes this connection, so the second opening below starts from what is in the
        // file.
        LogbookDatabase db;
        QVERIFY2(db.open(path), qPrintable(db.errorText()));
        // No text here means the file was upgraded in place and not replaced by an empty logbook.
        QCOMPARE(db.setAsideText(), QString());
        const std::vector<LogbookEntry> old = db.flights();
        QCOMPARE(old.size(), std::size_t(1));
        QCOMPARE(old.front().note, QStringLiteral("старый"));
        QCOMPARE(old.front().flight.minRssi, std::optional<int>(45));
        // The old table had no such column, so the old flight has no value, which must stay
        // distinct from a measured 0.
        QCOMPARE(old.front().flight.minTxRssi, std::nullopt);

        const SimulatedFlight &sim = simulated();
        QCOMPARE(sim.writeCapture(m_dir->filePath("telemetry_2024-06-14_11-58-40.dtlog"), StartUtcMs), QString());
        QVERIFY(LogbookScan(db, AlarmSettings()).scan({m_dir->path()}).error.isEmpty());
        // The old flight's capture lies outside the scanned folder, and its row must stay all the
        // same: 1 old + 3 new = 4.
        QCOMPARE(db.flightCount(), 1 + Flights);
        for (const LogbookEntry &e : db.flights()) {
            if (e.id != old.front().id)
                QVERIFY(e.flight.minTxRssi);
        }
    }
    // Opened again: upgraded once, nothing set aside.
    LogbookDatabase again;
    QVERIFY(again.open(path));
    QCOMPARE(again.setAsideText(), QString());
    QCOMPARE(again.flightCount(), 1 + Flights);
}

// "kind" chooses how keptAside() spoils the file, "suffix" is the word expected in the name it is
// kept under.
void TestLogbookDatabase::keptAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("not a database") << "garbage" << "damaged";
    QTest::newRow("damaged pages") << "cut" << "damaged";
    QTest::newRow("newer schema") << "newer" << "newer";
}

// Spoils the logbook in one of three ways, opens it, and expects a fresh empty logbook at the same
// path with the spoiled file kept byte for byte under another name.
void TestLogbookDatabase::keptAside()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    const QString path = m_dir->filePath("logbook.sqlite");
    if (kind == "garbage") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not sqlite at all, a pilot's note");
    } else {
        {
            // A real logbook is made first and closed by the scope before its file is altered. Its
            // flights also make the count of 0 after reopening meaningful.
            LogbookDatabase db;
            QVERIFY(db.open(path));
            fillFolder(m_dir->path());
            LogbookScan(db, AlarmSettings()).scan({m_dir->path()});
        }
        if (kind == "newer") {
            const QString connection = QStringLiteral("raw");
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", connection);
                raw.setDatabaseName(path);
                QVERIFY(raw.open());
                // With a rollback journal the version change goes into the main file and not into
                // a -wal file beside it. Only the main file's bytes are compared later.
                QSqlQuery(raw).exec("PRAGMA journal_mode=DELETE");
                // 99 stands for a schema later than the program knows.
                QVERIFY(QSqlQuery(raw).exec("PRAGMA user_version=99"));
                raw.close();
            }
            // Allowed only here, after the scope above has destroyed the connection object.
            QSqlDatabase::removeDatabase(connection);
        } else {
            // The pages after the header overwritten, as a disk error would.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Bytes 4096 to 8191 are overwritten, so the file must be longer than that for the
            // damage to fall inside it and leave its size unchanged.
            QVERIFY(f.size() > 8192);
            // The first 4096 bytes, with SQLite's file header, stay intact. The file still looks
            // like a database, so checking the header alone would not find the damage.
            f.seek(4096);
            f.write(QByteArray(4096, '\xa5'));
        }
    }
    // Has to be read before open(), which moves the file away from this path.
    const QByteArray before = contentOf(path);

    LogbookDatabase db;
    // Opening succeeds in spite of the spoiled file, and the pilot is told through setAsideText()
    // rather than by an error.
    QVERIFY2(db.open(path), qPrintable(db.errorText()));
    QVERIFY(!db.setAsideText().isEmpty());
    QCOMPARE(db.flightCount(), 0);
    const QStringList aside = QDir(m_dir->path()).entryList({"logbook.sqlite." + suffix + "-*"}, QDir::Files);
    // Keeps names that end in a stamp of eight and six digits, such as
    // logbook.sqlite.damaged-20240614-115840. Companion files with something after the stamp are
    // not counted.
    const QStringList kept = aside.filter(QRegularExpression("-\\d{8}-\\d{6}$"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(db.setAsideText().contains(kept.front()));
    QCOMPARE(contentOf(m_dir->filePath(kept.front())), before);
}

// Two connections to one file: the first opened may write, the second may only read.
void TestLogbookDatabase::secondInstanceReads()
{
    fillFolder(m_dir->path());
    const QString path = m_dir->filePath("logbook.sqlite");
    LogbookDatabase writer;
    // The order of the two open() calls decides the roles, so the writer has to come first.
    QVERIFY(writer.open(path));
    LogbookDatabase reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorText()));
    QVERIFY(writer.isWritable());
    QVERIFY(!reader.isWritable());
    QCOMPARE(reader.flightCount(), 0);

    LogbookScan(writer, AlarmSettings()).scan({m_dir->path()});
    // The reader sees the finished scan without being opened again.
    QCOMPARE(reader.flightCount(), Flights);
    QVERIFY(!reader.flights().empty());
    const qint64 id = reader.flights().front().id;
    // Writes through the reader return false, and a scan through it adds no captures.
    QVERIFY(!reader.setNote(id, "from the second window"));
    QVERIFY(!reader.addCapture("x", "y", CaptureFlights()));
    QCOMPARE(LogbookScan(reader, AlarmSettings()).scan({m_dir->path()}).newCaptures, 0);
    QVERIFY(writer.setNote(id, "from the first"));
    // Read through the other connection, this shows both that the writer's note arrived and that
    // the refused one left nothing behind.
    QCOMPARE(reader.flight(id)->note, QStringLiteral("from the first"));
}

// A QCoreApplication is enough, as no window is opened. The .moc file is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestLogbookDatabase)
#include "tst_LogbookDatabase.moc"
