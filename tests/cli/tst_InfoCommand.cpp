// dtelemetry-cli info on recordings of a faulty line names the fault in one
// last line, the same words the window uses; a healthy recording gets none.

#include "FaultySimulator.h"

#include "capture/CaptureWriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Length of one simulated read; it sets both the loop step and the spacing of the stamps given to
// the capture.
constexpr qint64 ReadMs = 10;
constexpr qint64 StartUtcMs = 1'797'000'000'000;

// Collects the simulator's output in memory. Bytes pile up until the caller takes them, so the
// capture path has to empty it after each step.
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
    dtsim::FaultySimulator sim(1, fault, lineBaud);
    BufferSink sink;
    if (raw) {
        // The simulator counts in microseconds: 20 seconds become 20'000'000 here, and a 10 ms
        // step below becomes 10'000.
        sim.runUntil(seconds * 1'000'000, sink);
        sim.finish(sink);
        const QString path = dir + QStringLiteral("/line.bin");
        QFile file(path);
        // A short write counts as a failure too. An empty path is the only failure signal, and the
        // caller checks for it.
        if (!file.open(QIODevice::WriteOnly) || file.write(sink.bytes) != sink.bytes.size())
            return {};
        return path;
    }
    const QString path = dir + QStringLiteral("/line.dtlog");
    CaptureWriter writer;
    if (!writer.open(path, QStringLiteral("/dev/ttyUSB0"), StartUtcMs, 0))
        return {};
    // The end is inclusive: 20 seconds give 2000 steps, stamped 10, 20 and so on up to 20'000 ms.
    for (qint64 ms = ReadMs; ms <= seconds * 1000; ms += ReadMs) {
        sim.runUntil(ms * 1000, sink);
        // The exchange leaves the sink empty, so a chunk holds only the bytes of its own step.
        // Silent steps append nothing, and a non-empty result from append ends the recording as
        // failed.
        if (!sink.bytes.isEmpty() && !writer.append(std::exchange(sink.bytes, {}), ms).isEmpty())
            return {};
    }
    return writer.close().isEmpty() ? path : QString();
}

} // namespace

// Needed for the enum to travel through a test data column and QFETCH; it has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(dtsim::Fault)

class TestInfoCommand : public QObject
{
    Q_OBJECT

private slots:
    void namesTheFaultOfARecording_data();
    void namesTheFaultOfARecording();
};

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
    for (const bool raw : {false, true}) {
        const char *kind = raw ? "raw" : "capture";
        // A line speed of 0 marks rows that don't choose one; the test then passes 19200 to the
        // simulator.
        QTest::addRow("%s, healthy", kind) << F::None << 0 << raw << QString();
        QTest::addRow("%s, S.Port", kind) << F::Sport << 0 << raw << sport;
        QTest::addRow("%s, inverted", kind) << F::Inverted << 0 << raw << inverted;
        // The two wrong speeds lie on either side of the expected 9600 baud, one double and one
        // half, and share one diagnosis.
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
    // Twenty simulated seconds are generated as fast as the loop runs, without waiting in real
    // time.
    const QString path = writeRecording(dir.path(), fault, lineBaud ? lineBaud : 19200, raw, 20);
    QVERIFY(!path.isEmpty());

    QProcess cli;
    cli.start(QStringLiteral(DTELEMETRY_CLI), {QStringLiteral("info"), path});
    // Also fails if the program could not be started, so the exit code below belongs to a finished
    // run.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // Skipping empty parts drops the piece after a final newline; otherwise last() would be empty
    // instead of the last printed line.
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 8);
    QCOMPARE(lines.first(), QStringLiteral("файл: ") + path);
    // Comparing the whole filtered list catches a repeated diagnosis as well as a missing one; the
    // check of last() then fixes its place.
    const QStringList named = lines.filter(QStringLiteral("диагноз"));
    if (diagnosis.isEmpty()) {
        QCOMPARE(named, QStringList());
        QCOMPARE(lines.last(), QStringLiteral("ошибки: нет"));
    } else {
        QCOMPARE(named, QStringList{diagnosis});
        QCOMPARE(lines.last(), diagnosis);
    }
}

QTEST_GUILESS_MAIN(TestInfoCommand)
#include "tst_InfoCommand.moc"
