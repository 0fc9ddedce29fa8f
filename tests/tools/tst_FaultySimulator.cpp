// The simulator's faulty lines: the 9600 baud reader's sampling worked out by
// hand for single bytes, a straight line at 9600 read back byte for byte, and
// the program writing the same faulty stream as the generator.

#include "FaultySimulator.h"
#include "ReceiverSimulator.h"
#include "UartResampler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct BufferSink : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

QByteArray generated(dtsim::Fault fault, int lineBaud, qint64 seconds)
{
    dtsim::FaultySimulator sim(7, fault, lineBaud);
    BufferSink sink;
    sim.runUntil(seconds * 1'000'000, sink);
    sim.finish(sink);
    return sink.bytes;
}

} // namespace

class TestFaultySimulator : public QObject
{
    Q_OBJECT

private slots:
    void readerSamplesTheLine_data();
    void readerSamplesTheLine();
    void straightLineAtTheReadersRateReadsBackExactly();
    void noHubSendsLinkStatusFramesOnly();
    void programWritesTheFaultyStream();
};

void TestFaultySimulator::readerSamplesTheLine_data()
{
    QTest::addColumn<int>("lineBaud");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("read");

    QTest::newRow("9600, straight") << 9600 << false << QByteArray::fromHex("7efe00ff5d")
                                    << QByteArray::fromHex("7efe00ff5d");
    // 0x00 at 19200 is low for 4.5 of the reader's bits: data bits 0–2 low, the rest idle.
    QTest::newRow("19200, 0x00") << 19200 << false << QByteArray::fromHex("00") << QByteArray::fromHex("f8");
    // At 4800 the start bit covers the reader's start and first data bit.
    QTest::newRow("4800, 0xFF") << 4800 << false << QByteArray::fromHex("ff") << QByteArray::fromHex("fe");
    // The poll's start bit is too short to be a start; the reader starts on
    // the ID's start bit and samples the idle line after it.
    QTest::newRow("57600, an S.Port poll")
        << 57600 << false << QByteArray::fromHex("7e1b") << QByteArray::fromHex("ff");
    // Inverted, the line idles low: the inverted stop bit starts a character
    // whose data is idle, a break read as 0x00.
    QTest::newRow("inverted 0x00") << 9600 << true << QByteArray::fromHex("00") << QByteArray::fromHex("00");
    QTest::newRow("inverted 0x00 0x00")
        << 9600 << true << QByteArray::fromHex("0000") << QByteArray::fromHex("ff00");
    // Read from the stop bit before it, a 0x7E comes out as 0x03.
    QTest::newRow("inverted 0x00 0x7E")
        << 9600 << true << QByteArray::fromHex("007e") << QByteArray::fromHex("0300");
    // Alone, a 0x7E's inverted data starts the character: a framing error, then a break.
    QTest::newRow("inverted 0x7E") << 9600 << true << QByteArray::fromHex("7e")
                                   << QByteArray::fromHex("2000");
}

void TestFaultySimulator::readerSamplesTheLine()
{
    QFETCH(int, lineBaud);
    QFETCH(bool, inverted);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, read);

    dtsim::UartResampler line(lineBaud, inverted);
    line.drive(0, reinterpret_cast<const std::uint8_t *>(sent.constData()), std::size_t(sent.size()));
    std::vector<std::uint8_t> out;
    line.finish(out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size())).toHex(),
             read.toHex());
}

void TestFaultySimulator::straightLineAtTheReadersRateReadsBackExactly()
{
    dtsim::ReceiverSimulator receiver(7);
    BufferSink expected;
    receiver.runUntil(30'000'000, expected);

    QCOMPARE(generated(dtsim::Fault::None, 19200, 30), expected.bytes);
    // Every frame driven at its own time and sampled bit by bit comes back whole.
    QCOMPARE(generated(dtsim::Fault::WrongBaud, 9600, 30), expected.bytes);
    QVERIFY(generated(dtsim::Fault::Inverted, 19200, 30) != expected.bytes);
}

void TestFaultySimulator::noHubSendsLinkStatusFramesOnly()
{
    const QByteArray stream = generated(dtsim::Fault::NoHub, 19200, 30);
    const QByteArray status = QByteArray::fromHex("7efe");
    QVERIFY(!stream.contains(QByteArray::fromHex("7efd")));
    // One every 36 ms.
    QCOMPARE(stream.count(status), 834);
}

void TestFaultySimulator::programWritesTheFaultyStream()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sport.bin"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM),
              {QStringLiteral("--output"), path, QStringLiteral("--duration"), QStringLiteral("10"),
               QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--fault"),
               QStringLiteral("sport")});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), generated(dtsim::Fault::Sport, 19200, 10));

    sim.start(QStringLiteral(DTELEMETRY_SIM), {QStringLiteral("--fault"), QStringLiteral("upside-down")});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestFaultySimulator)
#include "tst_FaultySimulator.moc"
