// dtelemetry-cli info on recordings of a faulty line names the fault in one
// last line, the same words the window uses; a healthy recording gets none.

#include "FaultySimulator.h"

#include "capture/CaptureFormat.h"
#include "capture/CaptureWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The spacing of the simulated port reads, and so the finest step of time in a capture made here.
constexpr qint64 ReadMs = 10;
// A fixed start in UTC milliseconds, so that captures do not depend on when the test runs.
constexpr qint64 StartUtcMs = 1'797'000'000'000;

// Collects what the simulator sends until the caller takes it. Writes are appended, so whoever
// wants the bytes of one read must empty the buffer each time.
struct BufferSink : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// The simulated line as a port would read it: in reads every 10 ms, into a
// capture, or as one raw file.
QString writeRecording(const QString &dir, dtsim::Fault fault, int lineBaud, bool raw, qint64 seconds)
{
    // An empty path returned from here on means the recording could not be made. Callers check for
    // it before they start the tool.
    dtsim::FaultySimulator sim(1, fault, lineBaud);
    BufferSink sink;
    if (raw) {
        // The simulator counts in microseconds, so 20 seconds are 20'000'000. A raw file keeps no
        // times, so the whole span is run in one go.
        sim.runUntil(seconds * 1'000'000, sink);
        sim.finish(sink);
        const QString path = dir + QStringLiteral("/line.bin");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(sink.bytes) != sink.bytes.size())
            return {};
        return path;
    }
    const QString path = dir + QStringLiteral("/line.dtlog");
    CaptureWriter writer;
    if (!writer.open(path, QStringLiteral("/dev/ttyUSB0"), StartUtcMs, 0))
        return {};
    // Runs up to and including the last moment: 20 seconds give 2000 reads, at 10, 20 and so on to
    // 20'000 ms.
    for (qint64 ms = ReadMs; ms <= seconds * 1000; ms += ReadMs) {
        sim.runUntil(ms * 1000, sink);
        // The exchange hands over the bytes of this read and leaves the sink empty, so no byte is
        // recorded twice. Reads that brought nothing are not written, and silence shows as a
        // larger step between records. A text returned by append is an error.
        if (!sink.bytes.isEmpty() && !writer.append(std::exchange(sink.bytes, {}), ms).isEmpty())
            return {};
    }
    // An error on closing counts as well, since the file may then be incomplete.
    return writer.close().isEmpty() ? path : QString();
}

} // namespace

// Lets a fault be a column of a test table. It has to stand outside the anonymous namespace and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(dtsim::Fault)

class TestInfoCommand : public QObject
{
    Q_OBJECT

private slots:
    void namesTheFaultOfARecording_data();
    void namesTheFaultOfARecording();
    void namesThePaceOfRawBytes_data();
    void namesThePaceOfRawBytes();
    void givenStartDatesTheExport_data();
    void givenStartDatesTheExport();
    void listsTheFirstGapsAndCountsTheRest();
    void refusesAFifoOfZerosAtOnce();
};

// Each diagnosis is the whole line as printed. A lineBaud of 0 leaves the speed to the test, which
// then uses 19200.
void TestInfoCommand::namesTheFaultOfARecording_data()
{
    QTest::addColumn<dtsim::Fault>("fault");
    QTest::addColumn<int>("lineBaud");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("diagnosis"); // empty: no diagnosis line

    using F = dtsim::Fault;
    const QString sport = QStringLiteral("диагноз: Похоже на протокол S.Port (приёмник серии X) — этот "
                                         "приёмник не передаёт телеметрию D-серии");
    const QString inverted =
        QStringLiteral("диагноз: Похоже на инвертированный сигнал: нужен инвертор/другой вход");
    const QString baud = QStringLiteral(
        "диагноз: Неверная скорость порта? Байты идут, но кадров D-серии (9600 бод) в них нет");
    const QString noHub = QStringLiteral("диагноз: Нет данных от датчиков: хаб не подключён или не запитан");
    // The same five lines are recorded as a capture and as raw bytes and must get the same words:
    // 10 rows, and the capture without a hub makes 11.
    for (const bool raw : {false, true}) {
        const char *kind = raw ? "raw" : "capture";
        QTest::addRow("%s, healthy", kind) << F::None << 0 << raw << QString();
        QTest::addRow("%s, S.Port", kind) << F::Sport << 0 << raw << sport;
        QTest::addRow("%s, inverted", kind) << F::Inverted << 0 << raw << inverted;
        QTest::addRow("%s, sent at 19200", kind) << F::WrongBaud << 19200 << raw << baud;
        QTest::addRow("%s, sent at 4800", kind) << F::WrongBaud << 4800 << raw << baud;
    }
    QTest::newRow("capture, no hub") << F::NoHub << 0 << false << noHub;
}

void TestInfoCommand::namesTheFaultOfARecording()
{
    QFETCH(dtsim::Fault, fault);
    QFETCH(int, lineBaud);
    QFETCH(bool, raw);
    QFETCH(QString, diagnosis);

    QTemporaryDir dir;
    const QString path = writeRecording(dir.path(), fault, lineBaud ? lineBaud : 19200, raw, 20);
    QVERIFY(!path.isEmpty());

    QProcess cli;
    cli.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("info"), path});
    // Also false if the tool could not be started, so a missing program fails here and not at the
    // exit code.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // Empty parts are dropped so that last() is the last printed line and not the empty piece
    // after its line break.
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 8);
    QCOMPARE(lines.first(), QStringLiteral("файл: ") + path);
    // Filters on the bare word, so a second diagnosis or one worded differently would be caught
    // too.
    const QStringList named = lines.filter(QStringLiteral("диагноз"));
    if (diagnosis.isEmpty()) {
        QCOMPARE(named, QStringList());
        // Without a diagnosis the report ends with its line on errors, which must say there are
        // none.
        QCOMPARE(lines.last(), QStringLiteral("ошибки: нет"));
    } else {
        QCOMPARE(named, QStringList{diagnosis});
        QCOMPARE(lines.last(), diagnosis);
    }
}

namespace {

// Gives an empty list when the tool does not start, runs over 30 seconds or ends with an error.
// Callers check for that before they look at the lines.
QStringList run(const QStringList &arguments)
{
    QProcess cli;
    cli.start(QStringLiteral(DTELEMETRY_CLI), arguments);
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {};
    return QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// "длительность: 00:01:00.125" in ms.
qint64 durationMs(const QStringList &lines)
{
    // Exactly one such line is accepted. Everything after its first space is the time, so
    // 00:01:00.125 gives 60'125. A missing or unreadable time gives -1, which fails both of the
    // caller's comparisons.
    const QStringList found = lines.filter(QStringLiteral("длительность: "));
    if (found.size() != 1)
        return -1;
    const QTime time = QTime::fromString(found.first().section(u' ', 1), QStringLiteral("HH:mm:ss.zzz"));
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

} // namespace

void TestInfoCommand::namesThePaceOfRawBytes_data()
{
    QTest::addColumn<dtsim::Fault>("fault");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("pace");      // the start of the pace line; empty: none
    QTest::addColumn<double>("bytesPerSecond"); // 0: the simulated minute's own

    using F = dtsim::Fault;
    QTest::newRow("raw flight") << F::None << true << QStringList{} << "темп: по времени GPS, " << 0.0;
    QTest::newRow("raw flight, rate given")
        << F::None << true << QStringList{"--rate", "500"} << "темп: задан, 500 байт/с" << 500.0;
    // Without a time in the bytes the length follows from the assumed pace: 9600 bytes at 960 a
    // second would be 10 seconds.
    QTest::newRow("raw, no hub") << F::NoHub << true << QStringList{}
                                 << "темп: принят 960 байт/с (в записи нет времени)" << 960.0;
    QTest::newRow("capture") << F::None << false << QStringList{} << QString() << 0.0;
    // A capture has times of its own, so the given rate must neither add a pace line nor change
    // the duration.
    QTest::newRow("capture, rate given") << F::None << false << QStringList{"--rate", "500"} << QString() << 0.0;
}

void TestInfoCommand::namesThePaceOfRawBytes()
{
    QFETCH(dtsim::Fault, fault);
    QFETCH(bool, raw);
    QFETCH(QStringList, options);
    QFETCH(QString, pace);
    QFETCH(double, bytesPerSecond);

    constexpr qint64 Seconds = 60;
    QTemporaryDir dir;
    const QString path = writeRecording(dir.path(), fault, 19200, raw, Seconds);
    QVERIFY(!path.isEmpty());
    const QStringList lines = run(QStringList{QStringLiteral("info"), path} + options);
    QVERIFY(!lines.isEmpty());
    const QStringList paceLines = lines.filter(QStringLiteral("темп: "));
    if (pace.isEmpty()) {
        QCOMPARE(paceLines, QStringList());
    } else {
        QCOMPARE(paceLines.size(), 1);
        QVERIFY2(paceLines.first().startsWith(pace), qPrintable(paceLines.first()));
    }
    const qint64 ms = durationMs(lines);
    // At a known pace the length is exact, cut to whole milliseconds: 1000 bytes at 960 a second
    // are 1041 ms. Otherwise 3 percent of the minute is allowed, so 58'200 to 61'800 ms pass.
    if (bytesPerSecond > 0) {
        QCOMPARE(ms, qint64(QFileInfo(path).size() * 1000 / bytesPerSecond));
    } else {
        // The simulated minute, within the clock's whole seconds (a capture: its 10 ms reads).
        QVERIFY2(std::abs(ms - Seconds * 1000) <= Seconds * 1000 * 3 / 100, qPrintable(QString::number(ms)));
    }
}

// The expected beginnings stop before the part that may vary: the seconds in the first row, the
// fraction of a second in the others.
void TestInfoCommand::givenStartDatesTheExport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("firstTime"); // how the first jsonl line begins

    // The simulator's clock starts at 11:58:40 UTC on 14 June 2024.
    QTest::newRow("from the GPS clock") << QStringList{} << "{\"time\":\"2024-06-14T11:58:";
    QTest::newRow("date and time given")
        << QStringList{"--start", "2025-03-01T09:30:00Z"} << "{\"time\":\"2025-03-01T09:30:00.";
    // 09:30 at three hours ahead of UTC is 06:30 in UTC, which is how the export writes it.
    QTest::newRow("with an offset") << QStringList{"--start", "2025-03-01T09:30:00+03:00"}
                                    << "{\"time\":\"2025-03-01T06:30:00.";
    // With the time alone given, the date must come from the GPS clock in the recording.
    QTest::newRow("time of day on the GPS day")
        << QStringList{"--start", "10:00:00"} << "{\"time\":\"2024-06-14T10:00:00.";
}

void TestInfoCommand::givenStartDatesTheExport()
{
    QFETCH(QStringList, options);
    QFETCH(QString, firstTime);

    QTemporaryDir dir;
    // Made as raw bytes, which carry no start time of their own, so the date comes from the GPS
    // data or from --start.
    const QString path = writeRecording(dir.path(), dtsim::Fault::None, 19200, true, 60);
    QVERIFY(!path.isEmpty());
    // The time of day alone is local; UTC here keeps the row's date fixed.
    qputenv("TZ", "UTC");
    const QStringList lines =
        run(QStringList{QStringLiteral("decode"), path, QStringLiteral("--format"), QStringLiteral("jsonl")} +
            options);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith(firstTime), qPrintable(lines.first()));
}

// A capture made of nothing but silences: a report of a few kB, not of one
// line per silence.
void TestInfoCommand::listsTheFirstGapsAndCountsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gaps.dtlog"));
    // The file is put together by hand from the constants of the format: the header first, then
    // the same record over and over.
    QByteArray bytes(CaptureFormat::Magic, CaptureFormat::MagicSize);
    bytes.append(char(CaptureFormat::Version));
    bytes.append(QByteArray(CaptureFormat::StartTimeSize, '\0'));
    CaptureFormat::appendVarint(bytes, 0);
    // The shift binds tighter than the bitwise or, so the flag lands above the low four bits,
    // which hold the 1. One data byte ends the record.
    QByteArray record(1, char(CaptureFormat::DeltaFollows << 4 | 1));
    // Each record comes 2000 ms after the one before it. That is longer than the 1 second from
    // which the report counts a silence, so every record adds one.
    CaptureFormat::appendVarint(record, CaptureFormat::zigzag(2000));
    record.append('\x7e');
    constexpr int Gaps = 200000;
    for (int i = 0; i < Gaps; ++i)
        bytes.append(record);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closed before the tool starts, so that all the buffered bytes are in the file.
    file.close();

    QProcess cli;
    cli.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("info"), path});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray out = cli.readAllStandardOutput();
    // Listing all 200'000 silences would take megabytes, so the limit fails as soon as the list is
    // no longer cut short.
    QVERIFY2(out.size() < 16 * 1024, qPrintable(QString::number(out.size())));
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains(QStringLiteral("перерывов дольше 1 с: %1").arg(Gaps)));
    const QStringList listed = lines.filter(QRegularExpression(QStringLiteral("^  после ")));
    QCOMPARE(listed.size(), 100);
    QCOMPARE(listed.first(), QStringLiteral("  после 00:00:00.000 — 2.000 с"));
    // The silences follow each other every 2 seconds from zero, so the hundredth begins after 99 ×
    // 2 = 198 seconds, which is 00:03:18.
    QCOMPARE(listed.last(), QStringLiteral("  после 00:03:18.000 — 2.000 с"));
    // The listed 100 and the 199'900 counted here add up to the total above.
    QVERIFY(lines.contains(QStringLiteral("  и ещё %1 (не перечислены)").arg(Gaps - 100)));
}

// As `info /dev/zero` would be: refused from its first bytes, while the
// feeder still has most of its 64 MB to write.
void TestInfoCommand::refusesAFifoOfZerosAtOnce()
{
    // Once the tool closes the FIFO, the feeder's next write would raise SIGPIPE and end the whole
    // test program. Ignored, it makes write return an error and the feeder stops.
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("zeros"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    constexpr qint64 Total = qint64(64) << 20;
    // Shared with the feeder without a lock, so it may be read here only after the join.
    qint64 written = 0;
    // On a thread of its own because opening the FIFO blocks until the tool opens the other end,
    // and later writes block whenever the FIFO is full. What is counted is thus what the tool took
    // plus what the FIFO still held.
    std::thread feeder([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        const QByteArray zeros(64 * 1024, '\0');
        while (fd >= 0 && written < Total) {
            const ssize_t n = ::write(fd, zeros.constData(), size_t(zeros.size()));
            if (n <= 0)
                break;
            written += n;
        }
        if (fd >= 0)
            ::close(fd);
    });
    QProcess cli;
    cli.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("info"), fifo});
    const bool finished = cli.waitForFinished(30000);
    // Killing a stuck tool closes its end of the FIFO, so the feeder's blocked write fails and the
    // join below can return.
    if (!finished) {
        cli.kill();
        cli.waitForFinished();
    }
    // Comes before the checks: a failed one returns from the test, and destroying a thread that
    // was not joined would end the program.
    feeder.join();
    QVERIFY(finished);
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("нет сигнатуры")));
    // Fewer than 8 MiB of the 64 may have been written. A tool that read its input to the end
    // before judging it would take them all.
    QVERIFY2(written < Total / 8, qPrintable(QString::number(written)));
}

// Gives QProcess its application object without needing a display.
QTEST_GUILESS_MAIN(TestInfoCommand)
#include "tst_InfoCommand.moc"
