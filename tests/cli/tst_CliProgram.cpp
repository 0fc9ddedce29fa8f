// dtelemetry-cli run as a program: its exit codes and messages for every kind
// of bad input, with nothing written over; decode to each format, to a file
// and to standard output alike; info's account of a recording; and record on
// a pseudo-terminal, ended by a signal, whose capture decodes to the very
// output file it wrote.

#include "CliRun.h"
#include "ExportTestFiles.h"
#include "LoopbackServer.h"
#include "PtyPair.h"
#include "SimulatedFlight.h"

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace ExportTestFiles;

namespace {

using Run = CliRun;

// The result's out is raw bytes, so it can be compared with a file's content directly, while err
// is text to search for messages.
Run cli(const QStringList &arguments)
{
    return CliRun::of(arguments);
}

// Replaces what the path held. The file is closed on return, so a program started afterwards sees
// all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Builds an 11-byte frame: the mark 7E, FE, eight values and 7E again. linkFrame(10) is 7E FE 0A
// 02 03 04 00 00 00 00 7E. Values go in unescaped, so a1 must not be 0x7E, the byte that closes
// the frame.
QByteArray linkFrame(int a1)
{
    QByteArray frame("\x7E\xFE", 2);
    for (const int value : {a1, 2, 3, 4, 0, 0, 0, 0})
        frame += char(value);
    return frame + '\x7E';
}

// A capture of link frames read at the given ms, in that order.
void writeLinkCapture(const QString &path, const QList<std::pair<qint64, int>> &reads)
{
    // The one-letter port name is part of the header's length, and the info test expects an error
    // at an exact offset, so changing the name moves that offset.
    CaptureWriter writer;
    QVERIFY(writer.open(path, QStringLiteral("x"), StartUtcMs, 0));
    for (const auto &[ms, a1] : reads)
        QCOMPARE(writer.append(linkFrame(a1), ms), QString());
    // Closing can report an error of its own, so the capture counts as written only after this
    // check.
    QCOMPARE(writer.close(), QString());
}

} // namespace

// The tests share one folder and one good recording, both made in initTestCase(). Each test writes
// under names of its own and leaves the good recording as it was.
class TestCliProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void recordPastTheEndDecodesTheRecordsBeforeIt();
    void decodeWritesFilesAndStandardOutputAlike_data();
    void decodeWritesFilesAndStandardOutputAlike();
    void timeGoingBackIsReportedAndPlayedInFileOrder();
    void infoTellsWhatTheRecordingHolds();
    void senderOfEveryCommand();
    void recordedCaptureDecodesToTheOutputFile_data();
    void recordedCaptureDecodesToTheOutputFile();

private:
    // Only builds the name; nothing is created.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Kept after the capture is written because the info test takes its expected byte, read and
    // frame counts from it.
    SimulatedFlight m_flight;
    QString m_good;
};

// Prepares one intact recording and four inputs that are wrong in one way each, which
// badInputIsRefused() and recordPastTheEndDecodesTheRecordsBeforeIt() then name in their
// arguments.
void TestCliProgram::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_flight = SimulatedFlight::run(5, 20'000);
    m_good = path(QStringLiteral("good.dtlog"));
    QCOMPARE(m_flight.writeCapture(m_good, StartUtcMs), QString());
    // The literal is split after \x89 because D is a hex digit and would otherwise be read as part
    // of the escape. The signature is 8 bytes long, so the version byte is at offset 8.
    const QByteArray magic("\x89"
                           "DTLOG\r\n");
    writeFile(path(QStringLiteral("notes.txt")), "just some text");
    // Filled up to the full 18 bytes of a header, so the version is the only thing wrong with it.
    writeFile(path(QStringLiteral("version2.dtlog")), magic + '\x02' + QByteArray(9, '\0'));
    // Header (18 bytes, no port name), then a read of 100 bytes with 5 left.
    writeFile(path(QStringLiteral("pastend.dtlog")),
              magic + '\x01' + QByteArray(8, '\0') + '\0' + QByteArray::fromHex("00 64") + "abcde");
    // Half of the signature: what is there is right, but the file ends at offset 4.
    writeFile(path(QStringLiteral("cut.dtlog")), magic.left(4));
}

// One row for each mistake. Code 2 is for a wrong command line, 1 for files and ports that cannot
// be used. The words in braces are replaced in the test, since the folder and the refusing address
// are known only at run time.
void TestCliProgram::badInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("{out}");
    const QString good = QStringLiteral("{dir}/good.dtlog");
    const QString decode = QStringLiteral("decode");
    QTest::newRow("no command") << QStringList{} << 2 << "не указана команда";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "неизвестная команда: frobnicate";
    QTest::newRow("no file") << QStringList{decode} << 2 << "не указан файл записи";
    QTest::newRow("no port") << QStringList{"record"} << 2 << "не указан порт";
    QTest::newRow("unknown format") << QStringList{decode, good, "--format", "xml", "-o", out} << 2
                                    << "неизвестный формат: xml (есть: csv, template, gpx, kml, jsonl)";
    QTest::newRow("unknown csv dialect")
        << QStringList{decode, good, "--format", "csv", "--csv-dialect", "excel-de", "-o", out} << 2
        << "неизвестный вид csv: excel-de (есть: plain, excel, excel-ru)";
    // The dialect comes before the format here, so the two can be judged together only once all
    // arguments are read.
    QTest::newRow("csv dialect of another format")
        << QStringList{decode, good, "--csv-dialect", "excel", "--format", "gpx", "-o", out} << 2
        << "--csv-dialect бывает только у --format csv";
    QTest::newRow("option of another command")
        << QStringList{"info", good, "-o", out} << 2 << "неизвестный параметр для этой команды: -o";
    QTest::newRow("option without value")
        << QStringList{decode, good, "--format"} << 2 << "нет значения у --format";
    // The port does not exist either; the expected message shows that options are checked before
    // the port is opened.
    QTest::newRow("rate of record") << QStringList{"record", "{dir}/no-tty", "--rate", "800"} << 2
                                    << "неизвестный параметр для этой команды: --rate";
    QTest::newRow("rate not a number") << QStringList{decode, good, "--rate", "fast", "-o", out} << 2
                                       << "неверный темп (байт в секунду): fast";
    QTest::newRow("rate of zero") << QStringList{"info", good, "--rate", "0"} << 2
                                  << "неверный темп (байт в секунду): 0";
    QTest::newRow("start not a time") << QStringList{"info", good, "--start", "noon"} << 2
                                      << "неверное время начала (нужно ISO 8601): noon";
    // Well formed but not a day of the calendar, so a check of the shape alone would let it
    // through.
    QTest::newRow("start of no day") << QStringList{decode, good, "--start", "2024-02-30T10:00", "-o", out} << 2
                                     << "неверное время начала (нужно ISO 8601): 2024-02-30T10:00";
    QTest::newRow("extra argument") << QStringList{decode, good, "extra", "-o", out} << 2
                                    << "лишний аргумент: extra";
    // The expected text stops after the colon, where the system's own reason follows; its wording
    // is not tested.
    QTest::newRow("missing file") << QStringList{decode, "{dir}/missing.dtlog", "-o", out} << 1
                                  << "не удалось открыть файл захвата {dir}/missing.dtlog: ";
    QTest::newRow("folder") << QStringList{decode, "{dir}", "-o", out} << 1
                            << "{dir}: это каталог, а не файл записи";
    QTest::newRow("neither format") << QStringList{decode, "{dir}/notes.txt", "-o", out} << 1
                                    << "{dir}/notes.txt, смещение 0: нет сигнатуры файла захвата .dtlog";
    // Offset 8 is the byte right after the signature.
    QTest::newRow("wrong version")
        << QStringList{decode, "{dir}/version2.dtlog", "-o", out} << 1
        << "{dir}/version2.dtlog, смещение 8: версия формата захвата 2 не поддерживается";
    QTest::newRow("cut header") << QStringList{decode, "{dir}/cut.dtlog", "-o", out} << 1
                                << "{dir}/cut.dtlog, смещение 4: заголовок обрывается на конце файла";
    QTest::newRow("output in a missing folder") << QStringList{decode, good, "-o", "{dir}/no/such/x.csv"} << 1
                                                << "не удалось записать {dir}/no/such/x.csv: ";
    QTest::newRow("output is a folder")
        << QStringList{decode, good, "-o", "{dir}"} << 1 << "не удалось записать {dir}: это каталог";
    // Writing here would destroy the recording being read. The test compares the bytes of
    // good.dtlog afterwards to prove that it was left alone.
    QTest::newRow("output is the input")
        << QStringList{decode, good, "-o", good} << 1 << "выходной файл совпадает с входным";
    QTest::newRow("missing template") << QStringList{decode, good, "--template", "{dir}/t.txt", "-o", out}
                                      << 1 << "не удалось открыть файл шаблона {dir}/t.txt: ";
    // info refuses with 1 a file that decode accepts in part with 3. Offset 18 is the end of the
    // header, where the broken record starts.
    QTest::newRow("info of a damaged file") << QStringList{"info", "{dir}/pastend.dtlog"} << 1
                                            << "{dir}/pastend.dtlog, смещение 18: длина записи 100 байт";
    QTest::newRow("missing alarm settings")
        << QStringList{decode, good, "--format", "alarms", "--alarms", "{dir}/missing.ini", "-o", out} << 1
        << "не удалось открыть файл настроек тревог {dir}/missing.ini: ";
    // Both the settings and the port are unusable here, and the settings are what must be
    // reported.
    QTest::newRow("alarm settings that are a folder")
        << QStringList{"record", "{dir}/no-tty", "--dir", "{dir}/rec", "--alarms", "{dir}"} << 1
        << "файл настроек тревог {dir} — это каталог";
    QTest::newRow("unknown sender") << QStringList{"info", good, "--sender", "px4"} << 2
                                    << "неизвестный отправитель: px4 (есть: auto, frsky, betaflight, inav, ardupilot)";
    // Sender names are case-sensitive: auto is in the list of known names, Auto is not.
    QTest::newRow("unknown sender of record") << QStringList{"record", "{dir}/no-tty", "--sender", "Auto"} << 2
                                              << "неизвестный отправитель: Auto";
    QTest::newRow("alarm settings of info") << QStringList{"info", good, "--alarms", "{dir}/a.ini"} << 2
                                            << "неизвестный параметр для этой команды: --alarms";
    // The alarm journal gets its own rows for a folder, a missing folder and the input as output,
    // so the checks made for the other formats are proved for it as well.
    QTest::newRow("alarm journal into a folder")
        << QStringList{decode, good, "--format", "alarms", "-o", "{dir}"} << 1
        << "не удалось записать {dir}: это каталог";
    QTest::newRow("alarm journal in a missing folder")
        << QStringList{decode, good, "--format", "alarms", "-o", "{dir}/no/such/x.txt"} << 1
        << "не удалось записать {dir}/no/such/x.txt: ";
    QTest::newRow("alarm journal over its input")
        << QStringList{decode, good, "--format", "alarms", "-o", good} << 1
        << "выходной файл совпадает с входным";
    QTest::newRow("port that is not there") << QStringList{"record", "{dir}/no-tty", "--dir", "{dir}/rec"}
                                            << 1 << "ошибка открытия порта {dir}/no-tty";
    // Unlike the missing port above, this address is well formed and the machine answers, but
    // nothing listens there.
    QTest::newRow("bridge that refuses")
        << QStringList{"record", "{refusing}", "--dir", "{dir}/rec"} << 1
        << "ошибка открытия порта {refusing} соединение отвергнуто";
    QTest::newRow("bridge address without a port")
        << QStringList{"record", "tcp://127.0.0.1", "--dir", "{dir}/rec"} << 1
        << "ошибка открытия порта tcp://127.0.0.1 не указан номер порта (нужно tcp://УЗЕЛ:ПОРТ)";
}

// Runs one bad command and checks three things: the exit code, the message, and that neither an
// existing output file nor the recording has changed.
void TestCliProgram::badInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Written afresh for each row, so every command meets an existing output file that it must
    // leave alone.
    const QString out = path(QStringLiteral("kept.out"));
    writeFile(out, "keep me");
    const QByteArray goodBefore = readAll(m_good);
    // Listening first gets a port number that was free a moment ago; after stopListening() a
    // connection to it is refused. The object stays alive because its url() is used below.
    LoopbackServer refusing;
    QVERIFY(refusing.isValid());
    refusing.stopListening();
    // Works on the copies made by QFETCH, so the table's own rows keep their placeholders.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("{out}"), out)
            .replace(QStringLiteral("{dir}"), m_dir.path())
            .replace(QStringLiteral("{refusing}"), refusing.url());
    // Messages quote paths and addresses, so they need the same replacements as the arguments.
    message.replace(QStringLiteral("{dir}"), m_dir.path()).replace(QStringLiteral("{refusing}"), refusing.url());

    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A wrong command line must also bring the usage text; for the other codes its absence is not
    // checked.
    if (exitCode == 2)
        QVERIFY(run.err.contains(QStringLiteral("Использование:")));
    QCOMPARE(readAll(out), QByteArray("keep me"));
    QCOMPARE(readAll(m_good), goodBefore);
    // No temporary export file may be left behind. Names that begin with a dot are hidden on Unix,
    // so without QDir::Hidden the list would be empty whatever the folder held.
    QCOMPARE(
        QDir(m_dir.path()).entryList({QStringLiteral(".dtelemetry-export-*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

// A record running past the end is how a cut capture ends: decode says so,
// gives the records before it (none here) and exits with a code of its own.
void TestCliProgram::recordPastTheEndDecodesTheRecordsBeforeIt()
{
    const QString out = path(QStringLiteral("pastend.out"));
    const Run run =
        cli({QStringLiteral("decode"), path(QStringLiteral("pastend.dtlog")), QStringLiteral("-o"), out});
    // Different from 0, 1 and 2, so a script can tell a recording decoded in part from a whole one
    // and from a refused one.
    QCOMPARE(run.exitCode, 3);
    // The file has 25 bytes: 18 of header, 2 that give the record's time and length, and 5 of
    // data. The 7 bytes left are therefore counted from the start of the record, not from its
    // data.
    const QString message = path(QStringLiteral("pastend.dtlog")) +
                            QStringLiteral(", смещение 18: длина записи 100 байт выходит за конец "
                                           "файла (до конца 7 байт)");
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(readAll(out), QByteArray());
}

// Each row gives the first bytes the output must have. The Excel dialects begin with the UTF-8
// byte order mark, and excel-ru separates with semicolons. The jsonl time stops before the
// milliseconds, which depend on the recording.
void TestCliProgram::decodeWritesFilesAndStandardOutputAlike_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("template") << "template" << QByteArray() << QStringList();
    QTest::newRow("csv") << "csv" << QByteArray("время,мс,Номер пакета,") << QStringList();
    QTest::newRow("csv excel") << "csv" << QByteArray("\xEF\xBB\xBFвремя,мс,Номер пакета,")
                               << QStringList{"--csv-dialect", "excel"};
    QTest::newRow("csv excel-ru") << "csv" << QByteArray("\xEF\xBB\xBFвремя;мс;Номер пакета;")
                                  << QStringList{"--csv-dialect", "excel-ru"};
    QTest::newRow("gpx") << "gpx" << QByteArray("<?xml") << QStringList();
    QTest::newRow("kml") << "kml" << QByteArray("<?xml") << QStringList();
    QTest::newRow("jsonl") << "jsonl" << QByteArray("{\"time\":\"2026-12-16T14:03:22.") << QStringList();
}

// Decodes the same recording twice, to a file and then to standard output, and requires the same
// bytes from both.
void TestCliProgram::decodeWritesFilesAndStandardOutputAlike()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, starts);
    QFETCH(QStringList, options);
    // The three csv rows share decoded.csv, so the later ones also prove that an earlier output is
    // replaced.
    const QString target = path(QStringLiteral("decoded.") + format);
    const Run toFile = cli(QStringList{QStringLiteral("decode"), m_good, QStringLiteral("--format"), format,
                                       QStringLiteral("-o"), target} +
                           options);
    QCOMPARE(toFile.exitCode, 0);
    // A sound recording gives no messages, and with -o nothing goes to standard output either.
    QCOMPARE(toFile.err, QString());
    QCOMPARE(toFile.out, QByteArray());
    const QByteArray written = readAll(target);
    QVERIFY(written.size() > 1000);
    QVERIFY(written.startsWith(starts));
    // Temporary files are usually created for their owner alone, so a result made by way of one
    // would fail here if it kept those permissions.
    QCOMPARE(QFileInfo(target).permissions() & QFile::ReadOther, QFile::ReadOther);

    // The same command without -o, which sends the result to standard output.
    const Run toStandardOutput =
        cli(QStringList{QStringLiteral("decode"), m_good, QStringLiteral("--format"), format} + options);
    QCOMPARE(toStandardOutput.exitCode, 0);
    QCOMPARE(toStandardOutput.out, written);
}

// The third read is 50 ms earlier than the second. That is worth a message but no failure, and the
// records must come out as they lie in the file, not sorted by time.
void TestCliProgram::timeGoingBackIsReportedAndPlayedInFileOrder()
{
    const QString capture = path(QStringLiteral("backwards.dtlog"));
    writeLinkCapture(capture, {{100, 10}, {200, 11}, {150, 12}, {300, 13}});
    const Run run =
        cli({QStringLiteral("decode"), capture, QStringLiteral("--format"), QStringLiteral("jsonl")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("время идёт назад на 50 мс")), qPrintable(run.err));
    // Gathers "time a1" from every output line, so one comparison shows both the order and that no
    // record was lost.
    QList<QByteArray> order;
    // The 5 skips the key with its quotes and colon. Exactly 3 characters of time and 2 of a1 are
    // cut out, so the capture above must keep to three-digit times and two-digit values.
    for (const QByteArray &line : run.out.split('\n')) {
        if (!line.isEmpty())
            order << line.mid(line.indexOf("\"ms\":") + 5, 3) + " " +
                         line.mid(line.indexOf("\"a1\":") + 5, 2);
    }
    QCOMPARE(order, (QList<QByteArray>{"100 10", "200 11", "150 12", "300 13"}));
}

// Checks info twice: on the good recording, against numbers worked out from the simulated flight,
// and on a small capture with one gap and one step back in time.
void TestCliProgram::infoTellsWhatTheRecordingHolds()
{
    const Run good = cli({QStringLiteral("info"), m_good});
    QCOMPARE(good.exitCode, 0);
    const QString report = QString::fromUtf8(good.out);
    // Read back from the capture, because the rates and the length in the report are measured by
    // the recording's own times.
    const qint64 durationMs = CaptureReader(m_good).summary().durationMs;
    // The hours and minutes are written as fixed zeros, so the recording must stay under a minute.
    // A duration of 19950 ms would read 00:00:19.950.
    const QStringList expected{
        QStringLiteral("файл: ") + m_good,
        QStringLiteral("формат: захват .dtlog, порт sim, начало 2026-12-16T14:03:22.000Z"),
        QStringLiteral("длительность: 00:00:%1.%2")
            .arg(durationMs / 1000, 2, 10, QLatin1Char('0'))
            .arg(durationMs % 1000, 3, 10, QLatin1Char('0')),
        QStringLiteral("байт: %1").arg(m_flight.bytes().size()),
        QStringLiteral("чтений: %1").arg(m_flight.chunks.size()),
        QStringLiteral("кадров связи: %1 (%2 в секунду)")
            .arg(m_flight.links.size())
            .arg(m_flight.links.size() * 1000.0 / durationMs, 0, 'f', 2),
        QStringLiteral("кадров хаба: %1 (%2 в секунду)")
            .arg(m_flight.frames.size())
            .arg(m_flight.frames.size() * 1000.0 / durationMs, 0, 'f', 2),
    };
    // The line end is part of the search; without it a count of 12 would also be found in 123.
    for (const QString &line : expected)
        QVERIFY2(report.contains(line + u'\n'), qPrintable(line + QStringLiteral("\n---\n") + report));
    // Tested as the end of the report, which also fixes that the gaps come before the errors and
    // that nothing follows them.
    QVERIFY(report.endsWith(QStringLiteral("перерывов дольше 1 с: 0\nошибки: нет\n")));

    const QString gappy = path(QStringLiteral("gappy.dtlog"));
    // From 100 to 1700 is 1600 ms, the one gap over a second; from 1650 to 1800 is only 150 ms.
    // The step from 1700 back to 1650 must be listed as an error and not as a gap.
    writeLinkCapture(gappy, {{100, 10}, {1700, 11}, {1650, 12}, {1800, 13}});
    const Run gaps = cli({QStringLiteral("info"), gappy});
    QCOMPARE(gaps.exitCode, 0);
    // Offset 47 is the start of the third record: 18 bytes of header and 1 for the port name, then
    // two records that take 28 bytes, 22 of them the frames themselves.
    QVERIFY2(gaps.out.endsWith("перерывов дольше 1 с: 1\n  после 00:00:00.100 — 1.600 с\nошибки:\n  " +
                               gappy.toUtf8() +
                               ", смещение 47: время идёт назад на 50 мс; записи "
                               "воспроизводятся в порядке файла\n"),
             gaps.out.constData());
}

// The simulator's sensors give no controller's sign; a chosen sender is
// said as chosen, and its own csv columns close every row.
void TestCliProgram::senderOfEveryCommand()
{
    // No sender is given here, so the report must say what was recognised from the data.
    const Run recognised = cli({QStringLiteral("info"), m_good});
    QVERIFY(recognised.out.contains("\nотправитель: датчики FrSky: признаков контроллера нет\n"));
    const Run chosen = cli({QStringLiteral("info"), m_good, QStringLiteral("--sender"), QStringLiteral("betaflight")});
    QCOMPARE(chosen.exitCode, 0);
    QVERIFY(chosen.out.contains("\nотправитель: Betaflight: задан в настройках\n"));

    // Decodes the good recording to csv and returns its lines. An empty sender leaves the option
    // out, so the program decides by itself.
    const auto csvLines = [&](const QString &sender) {
        QStringList args{QStringLiteral("decode"), m_good, QStringLiteral("--format"), QStringLiteral("csv")};
        if (!sender.isEmpty())
            args << QStringLiteral("--sender") << sender;
        const Run run = cli(args);
        return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList plain = csvLines(QString());
    const QStringList inav = csvLines(QStringLiteral("inav"));
    // Guards the comparisons below: two runs that printed nothing would have equal line counts as
    // well.
    QVERIFY(plain.size() > 10);
    // A chosen sender may add columns but no rows.
    QCOMPARE(inav.size(), plain.size());
    QVERIFY(plain.first().endsWith(QStringLiteral("\"сумма элементов, В\"")));
    // The added columns must come after all the plain ones, so whoever reads the plain columns by
    // position is not disturbed.
    QVERIFY2(inav.first().startsWith(plain.first() + QStringLiteral(",режим полёта,взведён,спутников,")),
             qPrintable(inav.first()));
    QVERIFY(inav.first().endsWith(QStringLiteral("\"время работы контроллера, с\"")));
    // Naming frsky must change nothing, as this recording is recognised as plain FrSky sensors
    // anyway.
    QCOMPARE(csvLines(QStringLiteral("frsky")), plain);
}

// The first three rows differ only in the signal. The last brings a template of its own, and
// lineStart is then what every line of the output must begin with.
void TestCliProgram::recordedCaptureDecodesToTheOutputFile_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("templateFile");
    QTest::addColumn<QByteArray>("lineStart");
    // The default template's first tag is the uplink strength, a number.
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray() << QByteArray();
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray() << QByteArray();
    // The terminal closed: a clean end too.
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray() << QByteArray();
    // An own template, with a Windows line end, reaches the file as the editor would keep it.
    QTest::newRow("own template") << int(SIGTERM) << QByteArray("X=a1 T=temp1\r\n") << QByteArray("X=");
}

// Starts record on a pseudo-terminal, feeds it a flight, ends it with a signal, then decodes the
// capture it made. Each step waits for a sign that the one before is done, since the program runs
// on its own time.
void TestCliProgram::recordedCaptureDecodesToTheOutputFile()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, templateFile);
    QFETCH(QByteArray, lineStart);
    PtyPair pty;
    QVERIFY(pty.isValid());
    // A folder for each row, so that the capture counted below can only come from this run.
    const QString folder = path(QStringLiteral("record-%1").arg(QTest::currentDataTag()));
    QStringList templateOption;
    // The same option is given to decode at the end; with different templates the two files could
    // not be equal.
    if (!templateFile.isEmpty()) {
        templateOption = {QStringLiteral("--template"), path(QStringLiteral("own-template.txt"))};
        writeFile(templateOption.last(), templateFile);
    }
    QProcess record;
    record.start(QStringLiteral(DTELEMETRY_CLI),
                 QStringList{QStringLiteral("record"), pty.slavePath(), QStringLiteral("--dir"), folder} +
                     templateOption);
    QVERIFY(record.waitForStarted());
    // Started once the program runs; the time measured limits how many status lines it may have
    // printed.
    QElapsedTimer running;
    running.start();
    QString err;
    // Reading empties the process's buffer, so the text is collected in err, and every wait
    // searches all that has arrived so far.
    const auto readErr = [&] {
        err += QString::fromUtf8(record.readAllStandardError());
        return err;
    };
    // Nothing is sent before the program says that the port is open, so no bytes can arrive ahead
    // of it.
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("порт открыт, получаем данные")), 20000);
    QVERIFY(pty.write(SimulatedFlight::run(9, 30'000).bytes()));
    // An empty line means the program has taken the bytes, not yet that it has worked through
    // them; the wait for a record count follows for that reason.
    QTRY_COMPARE_WITH_TIMEOUT(pty.pendingOnSlave(), 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(readErr().contains(QStringLiteral("записей: ")), 20000);

    // kill() only reports that the signal was sent, so the end of the process is awaited
    // separately.
    QCOMPARE(::kill(pid_t(record.processId()), signalNumber), 0);
    QVERIFY(record.waitForFinished(20000));
    // A signal left to its default action would end the process as a crash. A normal exit with 0
    // shows that the program catches the signal and finishes its files.
    QCOMPARE(record.exitStatus(), QProcess::NormalExit);
    QCOMPARE(record.exitCode(), 0);
    // Takes in what was printed between the last wait and the exit.
    readErr();
    // Whole seconds, rounded down, with 2 to spare: a run of 3.7 seconds may print at most 5 such
    // lines.
    const qint64 seconds = running.elapsed() / 1000;
    QVERIFY2(err.count(QStringLiteral("записей: ")) <= seconds + 2, qPrintable(err)); // at most once a second

    const QString output = QDir(folder).filePath(QStringLiteral("telemetry.csv"));
    const QStringList captures = QDir(folder).entryList({QStringLiteral("telemetry_*.dtlog")});
    // One run makes one capture, and its name is taken from the listing because the part after
    // telemetry_ is not known beforehand.
    QCOMPARE(captures.size(), 1);
    const QString capture = QDir(folder).filePath(captures.first());
    const QByteArray live = readAll(output);
    QVERIFY(live.size() > 5000);
    // The file is UTF-16LE, one record a line, each ended by CR LF.
    const QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t *>(live.constData()),
                                                 live.size() / 2)
                                  .split(QStringLiteral("\r\n"));
    QVERIFY(lines.size() > 100);
    // Splitting after the last CR LF leaves one empty piece. If it is not empty, the last record
    // was written without its line end.
    QVERIFY(lines.last().isEmpty());
    // Stops before that empty last piece, so every line looked at must hold a record.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // A template's own line end must not get into the records: if it did, there would be empty
        // lines or a stray LF inside a line.
        QVERIFY2(!lines[i].isEmpty() && !lines[i].contains(QLatin1Char('\n')), qPrintable(lines[i]));
        if (!lineStart.isEmpty())
            QVERIFY2(lines[i].startsWith(QLatin1String(lineStart)) && lines[i].contains(QStringLiteral(" T=")),
                     qPrintable(lines[i]));
    }
    // Named after the row, so each decode writes to a path no other row has used.
    const QString decoded = path(QStringLiteral("decoded-%1.csv").arg(QTest::currentDataTag()));
    const Run decode = cli(QStringList{QStringLiteral("decode"), capture, QStringLiteral("--format"),
                                       QStringLiteral("template"), QStringLiteral("-o"), decoded} +
                           templateOption);
    QCOMPARE(decode.exitCode, 0);
    // The point of the test: the file written live and the one decoded afterwards from the capture
    // are the same byte for byte, so the capture has lost nothing that the output shows.
    QCOMPARE(readAll(decoded), live);
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "tst_CliProgram.moc"
