// The diagnosis over the simulator's lines, fed as a port would feed it: each
// fault is named once a few seconds of it have arrived and never anything
// else, a healthy line is never diagnosed, and silence is "no data".

#include "FaultySimulator.h"
#include "core/SilentView.h"

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "diagnosis/LinkDiagnosis.h"

#include <QTest>

#include <functional>

namespace {

constexpr qint64 ReadMs = 10;
constexpr qint64 LookMs = 500;

struct BufferSink : dtsim::StreamSink
{
    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// A core with the diagnosis subscribed, on a clock the test moves.
struct Link
{
    Link() : core(view, [this] { return nowMs; }) { core.addSubscriber(&diagnosis); }

    void receive(const QByteArray &bytes, qint64 ms)
    {
        nowMs = ms;
        diagnosis.bytesReceived(bytes, ms);
        core.decodeChunk(bytes, ms);
    }

    SilentView view;
    qint64 nowMs = 0;
    LinkDiagnosis diagnosis;
    TelemetryCore core;
};

QByteArray linkStatus()
{
    return QByteArray::fromHex("7efe64457d5e82000000007e");
}

// A user-data frame carrying one whole sensor frame (ID 0x02, 25).
QByteArray userData()
{
    return QByteArray::fromHex("7efd0500"
                               "5e0219005e00"
                               "7e");
}

} // namespace

Q_DECLARE_METATYPE(dtsim::Fault)
Q_DECLARE_METATYPE(LinkFault)

class TestLinkDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void eachSimulatedLine_data();
    void eachSimulatedLine();
    void ratesAndAgesOverTheLastSeconds();
    void noByteAtAllIsNoData();
};

void TestLinkDiagnosis::eachSimulatedLine_data()
{
    QTest::addColumn<dtsim::Fault>("fault");
    QTest::addColumn<int>("lineBaud");
    QTest::addColumn<int>("seed");
    QTest::addColumn<LinkFault>("expected");
    QTest::addColumn<qint64>("fromMs"); // named at every look from here on, before it maybe not yet

    using F = dtsim::Fault;
    for (const int seed : {1, 2, 3, 4, 5})
        QTest::addRow("healthy, seed %d", seed) << F::None << 0 << seed << LinkFault::None << qint64(0);
    for (const int baud : {2400, 4800, 19200, 38400, 57600, 115200})
        QTest::addRow("sent at %d", baud)
            << F::WrongBaud << baud << 1 << LinkFault::WrongBaud << qint64(1500);
    for (const int seed : {1, 2}) {
        QTest::addRow("inverted, seed %d", seed)
            << F::Inverted << 0 << seed << LinkFault::Inverted << qint64(1500);
        QTest::addRow("S.Port, seed %d", seed)
            << F::Sport << 0 << seed << LinkFault::OtherProtocol << qint64(1500);
    }
    QTest::newRow("no hub") << F::NoHub << 0 << 1 << LinkFault::NoHub << qint64(LinkDiagnosis::NoHubMs);
}

void TestLinkDiagnosis::eachSimulatedLine()
{
    QFETCH(dtsim::Fault, fault);
    QFETCH(int, lineBaud);
    QFETCH(int, seed);
    QFETCH(LinkFault, expected);
    QFETCH(qint64, fromMs);

    constexpr qint64 RunMs = 20000;
    dtsim::FaultySimulator sim(std::uint64_t(seed), fault, lineBaud ? lineBaud : 19200);
    Link link;
    link.diagnosis.reset(0);
    BufferSink sink;
    qint64 looks = 0;
    for (qint64 ms = ReadMs; ms <= RunMs; ms += ReadMs) {
        sim.runUntil(ms * 1000, sink);
        if (!sink.bytes.isEmpty())
            link.receive(std::exchange(sink.bytes, {}), ms);
        if (ms % LookMs != 0)
            continue;
        const LinkFault seen = link.diagnosis.figures(ms).fault;
        // Before it is sure, the diagnosis says nothing rather than something wrong.
        const bool right = seen == expected || (ms < fromMs && seen == LinkFault::None);
        QVERIFY2(right, qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(int(seen))));
        ++looks;
    }
    QCOMPARE(looks, RunMs / LookMs);
    QVERIFY(link.diagnosis.totals().bytes > 0);
    QCOMPARE(link.diagnosis.figures(RunMs + LinkDiagnosis::SilenceMs).fault, LinkFault::NoData);
}

void TestLinkDiagnosis::ratesAndAgesOverTheLastSeconds()
{
    // Every 100 ms from 1 s on: a link status frame, a user-data frame with a
    // sensor frame, and a frame cut short.
    Link link;
    link.diagnosis.reset(1000);
    const QByteArray every100Ms = linkStatus() + userData() + QByteArray::fromHex("7efe017e");
    for (qint64 ms = 1100; ms <= 7000; ms += 100)
        link.receive(every100Ms, ms);

    // At 7050 ms the window holds 2250–7050 ms: 48 reads in 4.8 s.
    const LinkFigures f = link.diagnosis.figures(7050);
    QCOMPARE(f.bytesPerSecond, double(every100Ms.size()) * 10);
    QCOMPARE(f.linkFramesPerSecond, 10.0);
    QCOMPARE(f.hubFramesPerSecond, 10.0);
    QCOMPARE(f.badFramesPerSecond, 10.0);
    QCOMPARE(f.msSinceByte, 50);
    QCOMPARE(f.msSinceFrame, 50);
    // One broken frame for every two good ones is a damaged line.
    QCOMPARE(f.fault, LinkFault::DamagedFrames);

    // Three seconds on, only the reads from 5.3 s on are in the window.
    const LinkFigures later = link.diagnosis.figures(10050);
    QCOMPARE(later.linkFramesPerSecond, 18 * 1000.0 / 4800);
    QCOMPARE(later.msSinceFrame, 3050);
    QCOMPARE(later.fault, LinkFault::NoData);

    // The same frames without the broken ones are healthy.
    Link clean;
    clean.diagnosis.reset(1000);
    for (qint64 ms = 1100; ms <= 7000; ms += 100)
        clean.receive(linkStatus() + userData(), ms);
    QCOMPARE(clean.diagnosis.figures(7050).badFramesPerSecond, 0.0);
    QCOMPARE(clean.diagnosis.figures(7050).fault, LinkFault::None);
}

void TestLinkDiagnosis::noByteAtAllIsNoData()
{
    LinkDiagnosis diagnosis;
    diagnosis.reset(5000);
    const LinkFigures early = diagnosis.figures(5000 + LinkDiagnosis::SilenceMs - 1);
    QCOMPARE(early.fault, LinkFault::None);
    QCOMPARE(early.msSinceByte, -1);
    QCOMPARE(early.msSinceFrame, -1);
    QCOMPARE(early.bytesPerSecond, 0.0);
    QCOMPARE(diagnosis.figures(5000 + LinkDiagnosis::SilenceMs).fault, LinkFault::NoData);
    QCOMPARE(LinkDiagnosis::text(LinkFault::NoData), QStringLiteral("Нет данных: проверьте порт и провода"));
}

QTEST_GUILESS_MAIN(TestLinkDiagnosis)
#include "tst_LinkDiagnosis.moc"
