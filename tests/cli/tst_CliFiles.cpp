// dtelemetry-cli on the files a real disk leaves: a capture cut at its end,
// names with control characters, start times at the ends of the range, a
// disk that fills while decoding, a connection that receives nothing, and a
// port named by a path of the current folder.

#include "CliRun.h"
#include "ExportTestFiles.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstring>
#include <limits>
#include <unistd.h>

using namespace ExportTestFiles;

namespace {

using Run = CliRun;

Run finish(QProcess &process)
{
    return CliRun::finish(process);
}

// In the C locale, so that the system's texts are the English ones.
QProcessEnvironment cLocale()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

Run cli(const QStringList &arguments, const QString &folder = {})
{
    return CliRun::of(arguments, folder, cLocale());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray header(qint64 startUtcMs, const QByteArray &port)
{
    QByteArray bytes("\x89"
                     "DTLOG\r\n\x01");
    char start[8];
    qToLittleEndian<qint64>(startUtcMs, start);
    bytes.append(start, 8);
    bytes.append(char(port.size()));
    return bytes + port;
}

// One link frame, read 1 ms after the one before.
QByteArray linkRecord()
{
    const QByteArray frame = QByteArray::fromHex("7efe64020304000000007e");
    return char(0x10 | frame.size()) + frame;
}

} // namespace

class TestCliFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cutCaptureDecodesItsWholeRecords_data();
    void cutCaptureDecodesItsWholeRecords();
    void infoShowsNamesEscapedAndStartsInRange_data();
    void infoShowsNamesEscapedAndStartsInRange();
    void writeErrorsGiveTheSystemText_data();
    void writeErrorsGiveTheSystemText();
    void shortWriteOfTheAlarmJournalGivesTheSystemText_data();
    void shortWriteOfTheAlarmJournalGivesTheSystemText();
    void silentConnectionLeavesNoCaptureAndCountsNoHubFrames();
    void portNamedByAPathOfTheCurrentFolder();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_good;
    QByteArray m_goodBytes;
};

void TestCliFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_good = path(QStringLiteral("good.dtlog"));
    QCOMPARE(SimulatedFlight::run(5, 20'000).writeCapture(m_good, StartUtcMs), QString());
    m_goodBytes = readAll(m_good);
}

void TestCliFiles::cutCaptureDecodesItsWholeRecords_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("cutBy");
    for (const char *format : {"template", "csv", "jsonl"}) {
        QTest::addRow("%s, one byte off", format) << QString::fromLatin1(format) << qint64(1);
        QTest::addRow("%s, 1000 bytes off", format) << QString::fromLatin1(format) << qint64(1000);
    }
}

// The output of a cut capture is the output of its whole records, and the
// exit code says that the end was missing.
void TestCliFiles::cutCaptureDecodesItsWholeRecords()
{
    QFETCH(QString, format);
    QFETCH(qint64, cutBy);
    const QString cut = path(QStringLiteral("cut.dtlog"));
    writeFile(cut, m_goodBytes.left(m_goodBytes.size() - cutBy));
    const CaptureReader reader(cut);
    QVERIFY(reader.damageOffset() > 0);
    const QString whole = path(QStringLiteral("whole.dtlog"));
    writeFile(whole, m_goodBytes.left(reader.damageOffset()));

    const QString fromCut = path(QStringLiteral("from-cut.out"));
    const QString fromWhole = path(QStringLiteral("from-whole.out"));
    const Run cutRun = cli(
        {QStringLiteral("decode"), cut, QStringLiteral("--format"), format, QStringLiteral("-o"), fromCut});
    const Run wholeRun = cli({QStringLiteral("decode"), whole, QStringLiteral("--format"), format,
                              QStringLiteral("-o"), fromWhole});
    QCOMPARE(wholeRun.exitCode, 0);
    QCOMPARE(cutRun.exitCode, 3);
    QVERIFY2(cutRun.err.contains(QStringLiteral("dtelemetry-cli: ") + reader.damageText()),
             qPrintable(cutRun.err));
    QVERIFY(readAll(fromWhole).size() > 1000);
    QCOMPARE(readAll(fromCut), readAll(fromWhole));

    // To standard output alike.
    const Run toStandardOutput = cli({QStringLiteral("decode"), cut, QStringLiteral("--format"), format});
    QCOMPARE(toStandardOutput.exitCode, 3);
    QCOMPARE(toStandardOutput.out, readAll(fromWhole));
}

void TestCliFiles::infoShowsNamesEscapedAndStartsInRange_data()
{
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<qint64>("startUtcMs");
    QTest::addColumn<QString>("formatLine");
    const qint64 plainStart = 1'797'429'802'000;
    const QString plain = QStringLiteral(", начало 2026-12-16T14:03:22.000Z");
    QTest::newRow("NUL in the name") << QByteArray("ttyUSB0\0tail", 12) << plainStart
                                     << QStringLiteral("порт ttyUSB0\\x00tail") + plain;
    QTest::newRow("escape sequences in the name")
        << QByteArray("\x1b]0;title\x07\x1b[2J") << plainStart
        << QStringLiteral("порт \\x1b]0;title\\x07\\x1b[2J") + plain;
    QTest::newRow("line end in the name")
        << QByteArray("a\nb") << plainStart << QStringLiteral("порт a\\nb") + plain;
    QTest::newRow("latest start") << QByteArray("x") << std::numeric_limits<qint64>::max()
                                  << QStringLiteral("порт x, начало 9999-12-31T23:59:59.999Z");
    QTest::newRow("earliest start") << QByteArray("x") << std::numeric_limits<qint64>::min()
                                    << QStringLiteral("порт x, начало 0001-01-01T00:00:00.000Z");
    QTest::newRow("a second before year 1") << QByteArray("x") << qint64(-62'135'596'801'000)
                                            << QStringLiteral("порт x, начало 0001-01-01T00:00:00.000Z");
}

// Whatever the header holds, the report is whole, has no control character
// but its line ends, and names a year from 1 to 9999.
void TestCliFiles::infoShowsNamesEscapedAndStartsInRange()
{
    QFETCH(QByteArray, port);
    QFETCH(qint64, startUtcMs);
    QFETCH(QString, formatLine);
    const QString capture = path(QStringLiteral("header.dtlog"));
    writeFile(capture, header(startUtcMs, port) + linkRecord() + linkRecord());
    const Run run = cli({QStringLiteral("info"), capture});
    QCOMPARE(run.exitCode, 0);
    const QString report = QString::fromUtf8(run.out);
    QVERIFY2(report.contains(QStringLiteral("формат: захват .dtlog, ") + formatLine + QLatin1Char('\n')),
             qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral("ошибки: нет\n")), qPrintable(report));
    for (const QChar c : report)
        QVERIFY2(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f), qPrintable(report));

    // The records decode at times from the clamped start, and the decode says nothing of overflow.
    const Run decoded =
        cli({QStringLiteral("decode"), capture, QStringLiteral("--format"), QStringLiteral("jsonl")});
    QCOMPARE(decoded.exitCode, 0);
    QCOMPARE(decoded.err, QString());
    const QString expectedTime = formatLine.section(QStringLiteral("начало "), 1).left(4);
    QVERIFY2(decoded.out.startsWith("{\"time\":\"" + expectedTime.toLatin1()), decoded.out.constData());
}

void TestCliFiles::writeErrorsGiveTheSystemText_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"template", "csv", "jsonl", "gpx", "kml"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

// Decoding onto a full file system: the message ends in the system's text for
// a full disk, for every format, and the target is left alone. The file
// system is a small tmpfs in a mount namespace of the test's own.
void TestCliFiles::writeErrorsGiveTheSystemText()
{
    QFETCH(QString, format);
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QString target = QDir(mountPoint.path()).filePath(QStringLiteral("out"));
    // A flight long enough that every format outgrows 4 KiB.
    const QString input = path(QStringLiteral("long.dtlog"));
    if (!QFile::exists(input))
        QCOMPARE(SimulatedFlight::run(7, 120'000).writeCapture(input, StartUtcMs), QString());
    const QString script = QStringLiteral("mount -t tmpfs -o size=4k dtelemetry-test \"$1\" || exit 97; "
                                          "shift; exec \"$@\"");
    QProcess process;
    process.setProcessEnvironment(cLocale());
    const QStringList unshareAs = ::geteuid() == 0 ? QStringList{QStringLiteral("-m")}
                                                   : QStringList{QStringLiteral("-r"), QStringLiteral("-m")};
    process.start(QStringLiteral("unshare"),
                  unshareAs + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script,
                                          QStringLiteral("sh"), mountPoint.path(),
                                          QStringLiteral(DTELEMETRY_CLI), QStringLiteral("decode"), input,
                                          QStringLiteral("--format"), format, QStringLiteral("-o"), target});
    if (!process.waitForStarted())
        QSKIP("unshare cannot be run here");
    const Run run = finish(process);
    if (run.exitCode == 97 || run.err.startsWith(QStringLiteral("unshare:")))
        QSKIP(
            qPrintable(QStringLiteral("no private mount namespace with a tmpfs here: ") + run.err.trimmed()));
    QCOMPARE(run.exitCode, 1);
    const QString expected = QStringLiteral("dtelemetry-cli: не удалось записать ") + target +
                             QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                             QLatin1Char('\n');
    QCOMPARE(run.err, expected);
    // The mount went with the namespace: the folder is ours again, and empty.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestCliFiles::shortWriteOfTheAlarmJournalGivesTheSystemText_data()
{
    QTest::addColumn<bool>("toStandardOutput");
    QTest::newRow("a file, replaced whole") << false;
    QTest::newRow("standard output") << true;
}

// The journal of `decode --format alarms` cut short by a file size limit: the
// first write goes part of the way, the next is refused. The message gives
// the system's reason, and a file being replaced stays as it was.
void TestCliFiles::shortWriteOfTheAlarmJournalGivesTheSystemText()
{
    QFETCH(bool, toStandardOutput);
    const QString input = path(QStringLiteral("long.dtlog"));
    if (!QFile::exists(input))
        QCOMPARE(SimulatedFlight::run(7, 120'000).writeCapture(input, StartUtcMs), QString());
    const qint64 limit = 100;
    const Run whole = cli({QStringLiteral("decode"), input, QStringLiteral("--format"), QStringLiteral("alarms")});
    QCOMPARE(whole.exitCode, 0);
    QVERIFY2(whole.out.size() > limit, whole.out.constData());

    const QString folder = path(QStringLiteral("journal-") + QString::number(toStandardOutput));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("alarms.txt"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
    old.close();
    // Past the limit a write is refused (EFBIG) rather than the process killed.
    const QString script = QStringLiteral("trap '' XFSZ; exec prlimit --fsize=%1 \"$@\"").arg(limit);
    QStringList arguments{QStringLiteral("-c"), script,           QStringLiteral("sh"),
                          QStringLiteral(DTELEMETRY_CLI), QStringLiteral("decode"), input,
                          QStringLiteral("--format"),     QStringLiteral("alarms")};
    QProcess process;
    process.setProcessEnvironment(cLocale());
    if (toStandardOutput)
        process.setStandardOutputFile(target);
    else
        arguments << QStringLiteral("-o") << target;
    process.start(QStringLiteral("sh"), arguments);
    const Run run = finish(process);
    if (run.err.contains(QStringLiteral("prlimit")))
        QSKIP(qPrintable(QStringLiteral("no prlimit here: ") + run.err.trimmed()));
    QCOMPARE(run.exitCode, 1);
    const QString name = toStandardOutput ? QStringLiteral("стандартный вывод") : target;
    QCOMPARE(run.err, QStringLiteral("dtelemetry-cli: не удалось записать ") + name + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(EFBIG)) + QLatin1Char('\n'));
    const QByteArray left = readAll(target);
    if (toStandardOutput)
        QCOMPARE(left, whole.out.left(limit));
    else
        QCOMPARE(left, QByteArray("old\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alarms.txt")});
}

// A port that opens and stays silent: the status line counts no hub frames
// rather than -1, and no capture is left once the connection ends.
void TestCliFiles::silentConnectionLeavesNoCaptureAndCountsNoHubFrames()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString folder = path(QStringLiteral("silent"));
    QProcess record;
    record.setProcessEnvironment(cLocale());
    record.start(QStringLiteral(DTELEMETRY_CLI),
                 {QStringLiteral("record"), pty.slavePath(), QStringLiteral("--dir"), folder});
    QVERIFY(record.waitForStarted());
    QString err;
    const auto readErr = [&] {
        err += QString::fromUtf8(record.readAllStandardError());
        return err;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("захват подключения пишется в ")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("записей: ")), 20000);
    // Past the capture's first write, so that its header is on the disk.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.dtlog")}).size(), 1, 5000);
    const QString capture =
        QDir(folder).filePath(QDir(folder).entryList({QStringLiteral("*.dtlog")}).first());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(capture).size() > 0, 5000);
    QCOMPARE(::kill(pid_t(record.processId()), SIGTERM), 0);
    const Run run = finish(record);
    err += run.err;
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(err.contains(QStringLiteral("записей: 0, кадров хаба: 0")), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("кадров хаба: -1")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("захват ") + capture +
                          QStringLiteral(" удалён: подключение ничего не получило")),
             qPrintable(err));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dtlog")}), QStringList());
}

// "link/port" from the folder the program runs in is that folder's file, not
// /dev/link/port: here a link to the test's own pseudo-terminal.
void TestCliFiles::portNamedByAPathOfTheCurrentFolder()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString work = path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/link")));
    QVERIFY(QFile::link(pty.slavePath(), work + QStringLiteral("/link/port")));
    QProcess record;
    record.setProcessEnvironment(cLocale());
    record.setWorkingDirectory(work);
    record.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("record"), QStringLiteral("link/port"),
                                                  QStringLiteral("--dir"), QStringLiteral("rec")});
    QVERIFY(record.waitForStarted());
    QString err;
    const auto readErr = [&] {
        err += QString::fromUtf8(record.readAllStandardError());
        return err;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("порт открыт, получаем данные")), 20000);
    const QByteArray flight = SimulatedFlight::run(3, 5'000).bytes();
    QVERIFY(pty.write(flight));
    QTRY_COMPARE_WITH_TIMEOUT(pty.pendingOnSlave(), 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("записей: ")) &&
                                 !err.contains(QStringLiteral("записей: 0,")),
                             20000);
    QCOMPARE(::kill(pid_t(record.processId()), SIGTERM), 0);
    const Run run = finish(record);
    QCOMPARE(run.exitCode, 0);
    const QStringList captures = QDir(work + QStringLiteral("/rec")).entryList({QStringLiteral("*.dtlog")});
    QCOMPARE(captures.size(), 1);
    const CaptureReader reader(work + QStringLiteral("/rec/") + captures.first());
    QCOMPARE(reader.portName(), QStringLiteral("link/port"));
    QVERIFY(reader.summary().bytes > 0);
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_CliFiles.moc"
