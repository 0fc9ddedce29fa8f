// dtelemetry-sim as a program: its capture file and its pty must carry the
// generator's bytes untouched, and it must clean up its symlink when stopped.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Rebuilds in memory what the program should write to its two files: the raw stream in bytes, and
// one text line per event in truth, in the order the generator reports them, so both can be
// compared byte for byte.
struct Expected : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override
    {
        // The ID is two zero-padded hex digits and the value decimal: ID 0x3B with value -5
        // becomes "3B -5". Upper-casing affects only the hex letters.
        truth += QStringLiteral("%1 %2\n").arg(v.id, 2, 16, QLatin1Char('0')).arg(v.value).toUpper().toUtf8();
    }
    void linkStatusSent(const dtsim::LinkValues &v) override
    {
        // Five fields, so valuesOf, which takes only two-field lines, passes over these.
        truth +=
            QStringLiteral("link %1 %2 %3 %4\n").arg(v.a1).arg(v.a2).arg(v.rssiTx).arg(v.rssiRx).toUtf8();
    }
    void groupTruthSent(const dtsim::GroupTruth &t) override
    {
        // One line per group, each value with seven decimals: 1.5 is written as 1.5000000.
        truth += "truth " + QByteArray::fromStdString(t.group);
        for (const dtsim::TruthValue &v : t.values)
            truth += ' ' + QByteArray::fromStdString(v.name) + '=' + QByteArray::number(v.value, 'f', 7);
        truth += '\n';
    }

    QByteArray bytes;
    QByteArray truth;
};

// Runs the generator in this process. Setup fields other than edgeValues keep their defaults, so
// the result matches the program only when it is started without options that change them.
Expected generated(quint64 seed, qint64 durationUs, bool edgeValues = false)
{
    Expected e;
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = edgeValues});
    sim.runUntil(durationUs, e);
    return e;
}

// The values of one hub ID in a truth file, in order.
QList<int> valuesOf(const QByteArray &truth, const char *id)
{
    QList<int> values;
    for (const QByteArray &line : truth.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The ID must be spelled as in the truth text, two upper-case digits. The empty piece
        // after the last newline has one field and is skipped.
        if (fields.size() == 2 && fields[0] == id)
            values << fields[1].toInt();
    }
    return values;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads as empty, which then fails the comparison with a non-empty
    // expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads what arrives on the device for about `ms` milliseconds.
QByteArray readFor(const QString &device, int ms)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK keeps a
    // read from hanging past the deadline.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        // Waiting at most 50 ms at a time lets the loop recheck the clock when nothing arrives, so
        // the deadline is overrun only slightly.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
    }
    ::close(fd);
    return got;
}

} // namespace

// Each test starts the real executable as a child process and compares its output with generated()
// for the same seed and a matching or longer duration.
class TestSimulatorProgram : public QObject
{
    Q_OBJECT

private slots:
    void captureFileHoldsTheGeneratedStreamAndItsTruth();
    void ptyCarriesTheStreamUntouchedAndTheLinkGoesOnStop();
    void wholeFlightsAndTheirTruth();
    void plausibleFlightUnlessEdgeValuesAreAsked_data();
    void plausibleFlightUnlessEdgeValuesAreAsked();
};

void TestSimulatorProgram::plausibleFlightUnlessEdgeValuesAreAsked_data()
{
    QTest::addColumn<bool>("edgeValues");
    QTest::newRow("default") << false;
    QTest::newRow("--edge-values") << true;
}

// The demo's motor turns as a model's does and its day is warm; the edge
// values keep the stuffed RPM bytes and the temperatures below zero the
// decoder's tests were written on.
void TestSimulatorProgram::plausibleFlightUnlessEdgeValuesAreAsked()
{
    QFETCH(bool, edgeValues);
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString truth = dir.filePath(QStringLiteral("truth.txt"));
    QStringList arguments{QStringLiteral("--output"), capture,         QStringLiteral("--truth"), truth,
                          QStringLiteral("--duration"), QStringLiteral("120"), QStringLiteral("--seed"),
                          QStringLiteral("3")};
    if (edgeValues)
        arguments << QStringLiteral("--edge-values");
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM), arguments);
    // The 120 s stream must be finished within 10 s, so writing to a file can't be paced in real
    // time.
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
    const Expected expected = generated(3, 120'000'000, edgeValues);
    QCOMPARE(readFile(capture), expected.bytes);
    QCOMPARE(readFile(truth), expected.truth);

    // The window's default multiplier: 60 rev/min a count.
    const QList<int> rpm = valuesOf(expected.truth, "03");
    const QList<int> temperatures = valuesOf(expected.truth, "02") + valuesOf(expected.truth, "05");
    // Must come before the checks below: all_of is true for an empty list, and max_element of one
    // has nothing to dereference.
    QVERIFY(rpm.size() > 500 && temperatures.size() > 1000);
    // Looks at the high byte only, so it matches 0x5D00 to 0x5EFF, which is 23808 to 24319 counts.
    const auto stuffedRpm = [](int v) { return (v >> 8 & 0xFF) == 0x5D || (v >> 8 & 0xFF) == 0x5E; };
    // 15000 rev/min is 250 counts, far below the stuffed range, so no value can satisfy both
    // predicates.
    const auto plausibleRpm = [](int v) { return v >= 0 && v * 60 <= 15000; };
    const auto belowZero = [](int v) { return v < 0; };
    QCOMPARE(std::all_of(rpm.begin(), rpm.end(), plausibleRpm), !edgeValues);
    QCOMPARE(std::any_of(rpm.begin(), rpm.end(), stuffedRpm), edgeValues);
    QCOMPARE(std::any_of(temperatures.begin(), temperatures.end(), belowZero), edgeValues);
    // Holds in both modes: the peak must reach 100 counts, or a motor that never turns would pass
    // as plausible.
    QVERIFY(*std::max_element(rpm.begin(), rpm.end()) * 60 >= 6000);
    QVERIFY(std::all_of(temperatures.begin(), temperatures.end(), [](int v) { return v > -40 && v < 70; }));
}

void TestSimulatorProgram::captureFileHoldsTheGeneratedStreamAndItsTruth()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString truth = dir.filePath(QStringLiteral("truth.txt"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM), {QStringLiteral("--output"), capture, QStringLiteral("--truth"),
                                               truth, QStringLiteral("--duration"), QStringLiteral("10"),
                                               QStringLiteral("--seed"), QStringLiteral("3")});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);

    // Microseconds here, seconds on the command line: 10'000'000 is the --duration of 10.
    const Expected expected = generated(3, 10'000'000);
    QCOMPARE(readFile(capture), expected.bytes);
    QCOMPARE(readFile(truth), expected.truth);
}

void TestSimulatorProgram::wholeFlightsAndTheirTruth()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    const QString truth = dir.filePath(QStringLiteral("truth.txt"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM), {QStringLiteral("--output"), capture, QStringLiteral("--truth"), truth,
                                               QStringLiteral("--flights"), QStringLiteral("2"),
                                               QStringLiteral("--seed"), QStringLiteral("3")});
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitCode(), 0);

    // The stream of 1200 s, then a line a flight of the model's 600 s cycle.
    const Expected expected = generated(3, 1'200'000'000);
    QCOMPARE(readFile(capture), expected.bytes);
    // The flight lines follow all the generated truth, in seconds from the stream's start. The
    // second flight is the first shifted by 600: takeoff 20 becomes 620.
    QCOMPARE(readFile(truth), expected.truth + "flight 1 arm=18 takeoff=20 landing=560 disarm=565\n"
                                               "flight 2 arm=618 takeoff=620 landing=1160 disarm=1165\n");
}

void TestSimulatorProgram::ptyCarriesTheStreamUntouchedAndTheLinkGoesOnStop()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QProcess sim;
    sim.start(QStringLiteral(DTELEMETRY_SIM),
              {QStringLiteral("--link"), link, QStringLiteral("--seed"), QStringLiteral("5")});
    // The banner doubles as the ready signal; the link is not looked at before it has arrived.
    QVERIFY(sim.waitForReadyRead(5000));
    const QString banner = QString::fromUtf8(sim.readLine()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Simulated receiver on (/dev/pts/\\d+) \\(link: (.+)\\)$"))
            .match(banner);
    QVERIFY2(m.hasMatch(), qPrintable(banner));
    QCOMPARE(m.captured(2), link);
    QCOMPARE(QFileInfo(link).symLinkTarget(), m.captured(1));

    // The bytes sent before this reader came are still there: the pty keeps
    // them like a port's input buffer, and the line is raw (no CR/LF or flow
    // control translation of bytes like 0x0D, 0x11, 0x13).
    const QByteArray got = readFor(link, 1500);
    // Three seconds of stream, to cover the 1.5 s of reading plus whatever was sent before the
    // port was opened.
    const Expected expected = generated(5, 3'000'000);
    // Without a minimum size, an empty read would pass the prefix comparison below.
    QVERIFY2(got.size() > 900, qPrintable(QString::number(got.size())));
    QCOMPARE(got, expected.bytes.left(got.size()));

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    // A process killed by an unhandled SIGTERM would report CrashExit, so this shows that the
    // program catches the signal and exits by itself.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // exists() follows the link and is also false for a dangling one, so isSymLink() is needed to
    // prove that the link itself is gone.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestSimulatorProgram)
#include "tst_SimulatorProgram.moc"
