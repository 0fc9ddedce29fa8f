// The diagnosis over the simulator's lines, fed as a port would feed it: each
// fault is named once a few seconds of it have arrived and never anything
// else, a healthy line is never diagnosed, and silence is "no data". What the
// port does decides what a silence means: nothing before it opens, the port's
// fault before a frame or after a hang-up, the radio link's once frames came.

#include "FaultySimulator.h"
#include "core/SilentView.h"

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "diagnosis/LinkDiagnosis.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>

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

// A user-data frame that carries no sensor frame: the hub says nothing.
QByteArray emptyUserData()
{
    return QByteArray::fromHex("7efd0000000000000000"
                               "7e");
}

// What the session tells the diagnosis over [fromMs, toMs]: the port's
// events at fromMs, or reads every 100 ms; those after `untilMs` have not
// happened yet.
struct Event
{
    enum Kind { Open, Lost, Back, Frames, LinkOnly, Garbage };
    Kind kind;
    qint64 fromMs;
    qint64 toMs = 0;
};
using Events = QList<Event>;

void play(Link &link, const Events &events, qint64 untilMs)
{
    for (const Event &e : events) {
        if (e.fromMs > untilMs)
            break;
        switch (e.kind) {
        case Event::Open:
            link.diagnosis.portOpened(e.fromMs);
            break;
        case Event::Lost:
            link.diagnosis.portLost(e.fromMs);
            break;
        case Event::Back:
            link.diagnosis.portBack(e.fromMs);
            break;
        case Event::Frames:
        case Event::LinkOnly:
        case Event::Garbage:
            for (qint64 ms = e.fromMs; ms <= std::min(e.toMs, untilMs); ms += 100) {
                if (e.kind == Event::Garbage)
                    link.receive(QByteArray(40, '\x55'), ms);
                else
                    link.receive(linkStatus() + (e.kind == Event::Frames ? userData() : emptyUserData()), ms);
            }
            break;
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(dtsim::Fault)
Q_DECLARE_METATYPE(LinkFault)
Q_DECLARE_METATYPE(Events)

class TestLinkDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void eachSimulatedLine_data();
    void eachSimulatedLine();
    void ratesAndAgesOverTheLastSeconds();
    void noByteAtAllIsNoData();
    void whatASilenceMeans_data();
    void whatASilenceMeans();
    void aWholeRecording_data();
    void aWholeRecording();
    void lostLinkNamesItsTime();
    void timesAtTheRangeEnds_data();
    void timesAtTheRangeEnds();
    void aRecordingAcrossTheRange();
};

void TestLinkDiagnosis::eachSimulatedLine_data()
{
    QTest::addColumn<dtsim::Fault>("fault");
    QTest::addColumn<int>("lineBaud");
    QTest::addColumn<int>("seed");
    QTest::addColumn<LinkFault>("expected");
    QTest::addColumn<qint64>("fromMs"); // named at every look from here on, before it maybe not yet
    // Once the line falls silent: frames that stop are the radio link's, a line
    // that never carried one is the port's or the wiring's.
    QTest::addColumn<LinkFault>("afterwards");

    using F = dtsim::Fault;
    for (const int seed : {1, 2, 3, 4, 5})
        QTest::addRow("healthy, seed %d", seed) << F::None << 0 << seed << LinkFault::None << qint64(0)
                                                << LinkFault::LinkLost;
    for (const int baud : {2400, 4800, 19200, 38400, 57600, 115200})
        QTest::addRow("sent at %d", baud)
            << F::WrongBaud << baud << 1 << LinkFault::WrongBaud << qint64(1500) << LinkFault::NoData;
    for (const int seed : {1, 2}) {
        QTest::addRow("inverted, seed %d", seed)
            << F::Inverted << 0 << seed << LinkFault::Inverted << qint64(1500) << LinkFault::NoData;
        QTest::addRow("S.Port, seed %d", seed)
            << F::Sport << 0 << seed << LinkFault::OtherProtocol << qint64(1500) << LinkFault::NoData;
    }
    QTest::newRow("no hub") << F::NoHub << 0 << 1 << LinkFault::NoHub << qint64(LinkDiagnosis::NoHubMs)
                            << LinkFault::LinkLost;
}

void TestLinkDiagnosis::eachSimulatedLine()
{
    QFETCH(dtsim::Fault, fault);
    QFETCH(int, lineBaud);
    QFETCH(int, seed);
    QFETCH(LinkFault, expected);
    QFETCH(qint64, fromMs);
    QFETCH(LinkFault, afterwards);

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
    QCOMPARE(link.diagnosis.figures(RunMs + LinkDiagnosis::SilenceMs).fault, afterwards);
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
    QCOMPARE(later.fault, LinkFault::LinkLost);
    QCOMPARE(later.lostAtMs, 7000);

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

void TestLinkDiagnosis::whatASilenceMeans_data()
{
    QTest::addColumn<Events>("events"); // from a clear at 0
    QTest::addColumn<qint64>("lookMs");
    QTest::addColumn<LinkFault>("expected");
    QTest::addColumn<qint64>("lostAtMs");

    using E = Event;
    const LinkFault none = LinkFault::None;
    const LinkFault noData = LinkFault::NoData;
    const LinkFault lost = LinkFault::LinkLost;
    const LinkFault noHub = LinkFault::NoHub;
    const qint64 silence = LinkDiagnosis::SilenceMs;
    const Events flowed{{E::Open, 1000}, {E::Frames, 1100, 5000}};
    const Events hungUp = flowed + Events{{E::Lost, 5000}};
    const Events back = hungUp + Events{{E::Back, 8000}};

    QTest::newRow("no port open, nothing to say") << Events{} << qint64(60000) << none << qint64(-1);
    QTest::newRow("open, silent so far") << Events{{E::Open, 1000}} << 1000 + silence - 1 << none << qint64(-1);
    QTest::newRow("open, never a byte") << Events{{E::Open, 1000}} << 1000 + silence << noData << qint64(-1);
    QTest::newRow("open late, silent so far") << Events{{E::Open, 30000}} << qint64(31000) << none << qint64(-1);
    QTest::newRow("frames flowing") << flowed << qint64(5100) << none << qint64(-1);
    QTest::newRow("frames stopped, not yet sure") << flowed << 5000 + silence - 1 << none << qint64(-1);
    QTest::newRow("frames stopped: the radio link") << flowed << 5000 + silence << lost << qint64(5000);
    QTest::newRow("stopped long ago") << flowed << qint64(600000) << lost << qint64(5000);
    QTest::newRow("the port hung up: at once") << hungUp << qint64(5010) << noData << qint64(-1);
    QTest::newRow("the port still hung up") << hungUp << qint64(60000) << noData << qint64(-1);
    QTest::newRow("a hang-up before any byte") << Events{{E::Open, 1000}, {E::Lost, 1500}} << qint64(1600)
                                               << noData << qint64(-1);
    QTest::newRow("back, silent so far") << back << 8000 + silence - 1 << none << qint64(-1);
    QTest::newRow("back, nothing through it") << back << 8000 + silence << noData << qint64(-1);
    QTest::newRow("back, frames, stopped") << back + Events{{E::Frames, 8100, 9000}} << 9000 + silence << lost
                                           << qint64(9000);
    QTest::newRow("garbage that stopped: still the wiring")
        << Events{{E::Open, 1000}, {E::Garbage, 1100, 5000}} << qint64(9000) << noData << qint64(-1);
    QTest::newRow("sensors silent from the start, not yet")
        << Events{{E::Open, 1000}, {E::LinkOnly, 1100, 30000}} << 1000 + LinkDiagnosis::NoHubMs - 1 << none
        << qint64(-1);
    QTest::newRow("sensors silent from the start")
        << Events{{E::Open, 1000}, {E::LinkOnly, 1100, 30000}} << 1000 + LinkDiagnosis::NoHubMs << noHub
        << qint64(-1);
    // Silence before the port opened is no sensor's.
    QTest::newRow("sensors silent on a port opened late, not yet")
        << Events{{E::Open, 30000}, {E::LinkOnly, 30100, 45000}} << 30000 + LinkDiagnosis::NoHubMs - 1 << none
        << qint64(-1);
    QTest::newRow("sensors silent on a port opened late")
        << Events{{E::Open, 30000}, {E::LinkOnly, 30100, 45000}} << 30000 + LinkDiagnosis::NoHubMs << noHub
        << qint64(-1);
    QTest::newRow("sensors gone quiet")
        << Events{{E::Open, 1000}, {E::Frames, 1100, 3000}, {E::LinkOnly, 3100, 30000}}
        << 3000 + LinkDiagnosis::NoHubMs << noHub << qint64(-1);
}

// Each case from a clear at 0, the session's start of a connection.
void TestLinkDiagnosis::whatASilenceMeans()
{
    QFETCH(Events, events);
    QFETCH(qint64, lookMs);
    QFETCH(LinkFault, expected);
    QFETCH(qint64, lostAtMs);

    Link link;
    link.diagnosis.clear(0);
    play(link, events, lookMs);
    const LinkFigures f = link.diagnosis.figures(lookMs);
    QCOMPARE(f.fault, expected);
    QCOMPARE(f.lostAtMs, lostAtMs);
}

void TestLinkDiagnosis::aWholeRecording_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<LinkFault>("expected");
    QTest::addColumn<qint64>("lostAtMs");

    using E = Event;
    const qint64 silence = LinkDiagnosis::SilenceMs;
    QTest::newRow("frames to the end") << Events{{E::Frames, 0, 20000}} << qint64(20000) << LinkFault::None
                                       << qint64(-1);
    QTest::newRow("frames nearly to the end")
        << Events{{E::Frames, 0, 20000}} << 20000 + silence - 1 << LinkFault::None << qint64(-1);
    QTest::newRow("frames that stop before the end")
        << Events{{E::Frames, 0, 12000}} << qint64(20000) << LinkFault::LinkLost << qint64(12000);
    QTest::newRow("no byte at all") << Events{} << qint64(20000) << LinkFault::NoData << qint64(-1);
    QTest::newRow("sensors silent throughout")
        << Events{{E::LinkOnly, 0, 20000}} << qint64(20000) << LinkFault::NoHub << qint64(-1);
    QTest::newRow("sensors silent, then the link lost")
        << Events{{E::LinkOnly, 0, 12000}} << qint64(20000) << LinkFault::NoHub << qint64(-1);
    QTest::newRow("garbage that stops") << Events{{E::Garbage, 0, 12000}} << qint64(20000) << LinkFault::WrongBaud
                                        << qint64(-1);
}

// A recording read from its start, as `dtelemetry-cli info` reads one.
void TestLinkDiagnosis::aWholeRecording()
{
    QFETCH(Events, events);
    QFETCH(qint64, durationMs);
    QFETCH(LinkFault, expected);
    QFETCH(qint64, lostAtMs);

    Link link;
    play(link, events, durationMs);
    const LinkFigures f = link.diagnosis.recordingFigures(durationMs);
    QCOMPARE(f.fault, expected);
    QCOMPARE(f.lostAtMs, lostAtMs);
}

void TestLinkDiagnosis::lostLinkNamesItsTime()
{
    LinkFigures f;
    f.fault = LinkFault::LinkLost;
    f.lostAt = QTime(9, 5, 7, 900);
    QCOMPARE(LinkDiagnosis::text(f), QStringLiteral("Связь с моделью потеряна в 09:05:07"));
    QCOMPARE(LinkDiagnosis::text(LinkFault::LinkLost), QStringLiteral("Связь с моделью потеряна"));
    // The port's and the sensors' faults read as they did.
    f.fault = LinkFault::NoData;
    QCOMPARE(LinkDiagnosis::text(f), QStringLiteral("Нет данных: проверьте порт и провода"));
    QCOMPARE(LinkDiagnosis::text(LinkFault::NoHub),
             QStringLiteral("Нет данных от датчиков: хаб не подключён или не запитан"));
}

// Record times a garbled capture pushed to the ends of the range (the reader
// wraps them): an age across the range is the longest there is, forward or
// back, never the short one the wrapped difference would make. A negative
// time stays what it always was here, "none yet".
void TestLinkDiagnosis::timesAtTheRangeEnds_data()
{
    QTest::addColumn<qint64>("openMs");
    QTest::addColumn<qint64>("lookMs");
    QTest::addColumn<qint64>("msSinceByte");
    QTest::addColumn<LinkFault>("expected");
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    QTest::newRow("near the highest, still flowing") << highest - 1000 << highest - 700 << qint64(100)
                                                     << LinkFault::None;
    QTest::newRow("near the highest, then the clock wrapped past it")
        << highest - 1000 << lowest + 10 << lowest << LinkFault::None;
    QTest::newRow("the clock wrapped back to the lowest") << qint64(0) << lowest << lowest << LinkFault::None;
}

void TestLinkDiagnosis::timesAtTheRangeEnds()
{
    QFETCH(qint64, openMs);
    QFETCH(qint64, lookMs);
    QFETCH(qint64, msSinceByte);
    QFETCH(LinkFault, expected);

    Link link;
    link.diagnosis.reset(openMs);
    link.receive(linkStatus() + userData(), openMs + 100);
    link.receive(linkStatus() + userData(), openMs + 200);
    const LinkFigures f = link.diagnosis.figures(lookMs);
    QCOMPARE(f.msSinceByte, msSinceByte);
    QCOMPARE(f.msSinceFrame, msSinceByte);
    QCOMPARE(f.fault, expected);
}

// The last read, no frame, wrapped past the end after the longest time of
// the recording: long after the frames stopped.
void TestLinkDiagnosis::aRecordingAcrossTheRange()
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    Link link;
    link.receive(linkStatus() + userData(), 0);
    link.receive(linkStatus() + userData(), highest - 10);
    link.receive(QByteArray(40, '\x55'), lowest + 10);
    const LinkFigures f = link.diagnosis.recordingFigures(highest - 10);
    QCOMPARE(f.fault, LinkFault::LinkLost);
    QCOMPARE(f.lostAtMs, lowest + 10);
}

QTEST_GUILESS_MAIN(TestLinkDiagnosis)
#include "tst_LinkDiagnosis.moc"
