// dtelemetry-cli logbook: a folder scanned once, its flights listed as a
// table and as csv, one shown, and the command line's mistakes refused.

#include "CliRun.h"
#include "FlightModel.h"
#include "SimulatedFlight.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 StartUtcMs = 1718366320000; // 2024-06-14T11:58:40Z

} // namespace

class TestCliLogbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanListShow();
    void theWindowsLogbookByDefault();
    void mistakes_data();
    void mistakes();

private:
    QTemporaryDir m_dir;
    QString m_captures;
};

void TestCliLogbook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_captures = m_dir.filePath("captures");
    QVERIFY(QDir().mkpath(m_captures));
    const SimulatedFlight sim = SimulatedFlight::run(5, qint64(2 * dtsim::FlightModel::cycleSeconds() * 1000));
    QCOMPARE(sim.writeCapture(m_captures + "/telemetry_2024-06-14_11-58-40.dtlog", StartUtcMs), QString());
    QFile bad(m_captures + "/telemetry_2024-06-14_13-00-00.dtlog");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("cut");
}

void TestCliLogbook::scanListShow()
{
    const QString db = m_dir.filePath("logbook.sqlite");
    const CliRun scan = CliRun::of({"logbook", "scan", m_captures, "--db", db});
    QCOMPARE(scan.exitCode, 0);
    QCOMPARE(scan.out, QByteArray("Новых захватов: 2, полётов: 2, пропущено: 1\n"));
    QVERIFY2(scan.err.contains("пропущен: ") && scan.err.contains("telemetry_2024-06-14_13-00-00.dtlog"),
             qPrintable(scan.err));
    const CliRun again = CliRun::of({"logbook", "scan", m_captures, "--db=" + db});
    QCOMPARE(again.out, QByteArray("Новых захватов: 0, полётов: 0, пропущено: 0\n"));

    const CliRun csv = CliRun::of({"logbook", "list", "--csv", "--db", db});
    QCOMPARE(csv.exitCode, 0);
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("id,start,end,duration_s,model,sender,"));
    const QList<QByteArray> newest = lines[1].split(',');
    QCOMPARE(newest.size(), 16);
    // Take-off at 620 s, landing at 1160 s.
    QVERIFY(std::abs(newest[3].toDouble() - 540) < 6);
    QCOMPARE(QString::fromUtf8(newest[4]), QStringLiteral("датчики FrSky 4S"));
    QCOMPARE(newest[5], QByteArray("frsky"));
    QVERIFY(std::abs(newest[14].toDouble() - 620) < 4);
    QVERIFY(newest[1].startsWith("2024-06-14T12:09:"));

    const CliRun table = CliRun::of({"logbook", "list", "--db", db});
    QCOMPARE(table.exitCode, 0);
    const QString listed = QString::fromUtf8(table.out);
    QVERIFY2(listed.contains("Полётов: 2\nПо моделям:\n  датчики FrSky 4S: полётов 2, в воздухе 0:1"),
             qPrintable(listed));
    QVERIFY(listed.contains("По сезонам:\n  2024: полётов 2, "));

    const QByteArray id = newest[0];
    const CliRun show = CliRun::of({"logbook", "show", QString::fromLatin1(id), "--db", db});
    QCOMPARE(show.exitCode, 0);
    const QString text = QString::fromUtf8(show.out);
    QVERIFY(text.startsWith("Полёт " + id + "\n"));
    QVERIFY(text.contains("Модель: датчики FrSky 4S\n"));
    QVERIFY(text.contains("Файл: " + QDir(m_captures).absoluteFilePath("telemetry_2024-06-14_11-58-40.dtlog")));
    QVERIFY(text.contains("по взлёту и посадке"));
    const CliRun missing = CliRun::of({"logbook", "show", "999", "--db", db});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("нет полёта 999"));
}

void TestCliLogbook::theWindowsLogbookByDefault()
{
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry/logbook.sqlite";
    QVERIFY(!QFile::exists(path));
    const CliRun scan = CliRun::of({"logbook", "scan", m_captures});
    QCOMPARE(scan.exitCode, 0);
    QVERIFY(QFile::exists(path));
    // The test's home is left as it was found.
    QVERIFY(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/dtelemetry").removeRecursively());
    QDir home(qEnvironmentVariable("HOME"));
    home.rmdir(".local/share");
    home.rmdir(".local");
}

void TestCliLogbook::mistakes_data()
{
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
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.contains("Использование: dtelemetry-cli logbook"));
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliLogbook)
#include "tst_CliLogbook.moc"
