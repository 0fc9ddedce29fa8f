// The simulated receiver's stream, decoded by the core, must give back
// exactly what the simulator says it sent: every sensor frame with its value
// (those with an ID from 0x32 on stay out of the records), every link status
// frame, and no error on the way.

#include "ReceiverSimulator.h"
#include "StreamSink.h"

#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr qint64 SixtySecondsUs = 60'000'000;
// IDs from here on never start a frame on the record path.
constexpr int FirstNonRecordId = 0x32;

// What was sent, in the order the decoder meets it.
struct Capture : dtsim::StreamSink
{
    struct Event
    {
        bool isLink = false;
        dtsim::SensorValue sensor;
        dtsim::LinkValues link;
    };

    void write(const std::uint8_t *data, std::size_t size) override
    {
        bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    void sensorFrameSent(const dtsim::SensorValue &v) override { events.push_back({false, v, {}}); }
    void linkStatusSent(const dtsim::LinkValues &v) override { events.push_back({true, {}, v}); }
    void groupTruthSent(const dtsim::GroupTruth &t) override { truths.push_back({events.size(), t.group}); }

    qint64 recordPathFrames() const
    {
        return std::count_if(events.begin(), events.end(),
                             [](const Event &e) { return !e.isLink && e.sensor.id < FirstNonRecordId; });
    }

    QByteArray bytes;
    std::vector<Event> events;
    std::vector<std::pair<size_t, std::string>> truths; // (events before it, group)
};

struct RecordingView : TelemetryView
{
    void AddLogLine(const QString &text) override { log << text; }
    void appendStreamText(QLatin1StringView) override {}
    void showLinkStatus(const LinkStatus &status) override { links.push_back(status.texts()); }
    void appendPacketDumpLine(const QString &) override {}
    void showLiveValues(const LiveValues::Texts &) override {}
    void showHubFrameCount(int count) override { hubFrameCount = count; }

    qsizetype linesStartingWith(const QString &prefix) const
    {
        return std::count_if(log.begin(), log.end(), [&](const QString &l) { return l.startsWith(prefix); });
    }

    QStringList log;
    std::vector<LinkTexts> links;
    int hubFrameCount = -2;
};

Capture capture(quint64 seed, qint64 durationUs)
{
    Capture c;
    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    sim.runUntil(durationUs, c);
    return c;
}

LinkTexts texts(const dtsim::LinkValues &v)
{
    return {QString::number(v.rssiTx), QString::number(v.rssiRx), QString::number(v.a1),
            QString::number(v.a2)};
}

bool operator==(const LinkTexts &a, const LinkTexts &b)
{
    return a.rssiTx == b.rssiTx && a.rssiRx == b.rssiRx && a.a1 == b.a1 && a.a2 == b.a2;
}

// Where each sensor frame must end up: the record the trigger rule puts it
// in (a trigger ID starts a record once its slot has ever been filled, since
// every trigger slot is carried forward).
struct ExpectedSlot
{
    int value;
    qsizetype event;
};

} // namespace

class TestSimulatedReceiver : public QObject
{
    Q_OBJECT

private slots:
    void streamExercisesTheAwkwardCases();
    void coreDecodesEverythingSent_data();
    void coreDecodesEverythingSent();
};

void TestSimulatedReceiver::streamExercisesTheAwkwardCases()
{
    dtsim::ReceiverSimulator sim(7, dtsim::SenderSetup{.edgeValues = true});
    Capture c;
    sim.runUntil(SixtySecondsUs, c);
    const dtsim::StreamStats &s = sim.stats();

    // Without these the decoding test below would prove little.
    QVERIFY(s.linkStuffed7E > 10);
    QVERIFY(s.linkStuffed7D > 10);
    QVERIFY(s.hubStuffed5E > 10);
    QVERIFY(s.hubStuffed5D > 10);
    QVERIFY(s.hubPairsSplit > 0);
    QVERIFY(s.sensorFramesSplit > 100);
    QVERIFY(s.shortUserDataFrames > 100);

    // The link's pace: never above 960 bytes a second, status about every 36 ms.
    QCOMPARE(s.bytes, qint64(c.bytes.size()));
    QVERIFY2(c.bytes.size() <= 960 * 61, qPrintable(QString::number(c.bytes.size())));
    QVERIFY(qAbs(s.linkStatusFrames - 60'000 / 36) < 10);

    // Every group of every cycle went out: ten frames every 200 ms, twelve
    // GPS and four battery frames every second, four every five seconds.
    std::map<int, int> perId;
    for (const Capture::Event &e : c.events)
        if (!e.isLink)
            ++perId[e.sensor.id];
    QVERIFY(qAbs(perId[0x24] - 300) <= 1);
    QVERIFY(qAbs(perId[0x13] - 60) <= 1);
    QVERIFY(qAbs(perId[0x3B] - 60) <= 1);
    QVERIFY(qAbs(perId[0x17] - 12) <= 1);
    QCOMPARE(perId.size(), size_t(10 + 12 + 4 + 4));

    // A group's truth comes right after its last frame, once per group.
    static const std::map<std::string, int> LastId{
        {"fast", 0x28}, {"gps", 0x23}, {"battery", 0x3B}, {"datetime", 0x18}};
    std::map<std::string, int> truthsPerGroup;
    for (const auto &[before, group] : c.truths) {
        QVERIFY2(LastId.count(group), group.c_str());
        QVERIFY(before > 0 && !c.events[before - 1].isLink);
        QCOMPARE(c.events[before - 1].sensor.id, LastId.at(group));
        ++truthsPerGroup[group];
    }
    QCOMPARE(truthsPerGroup["fast"], perId[0x28]);
    QCOMPARE(truthsPerGroup["gps"], perId[0x23]);
    QCOMPARE(truthsPerGroup["battery"], perId[0x3B]);
    QCOMPARE(truthsPerGroup["datetime"], perId[0x18]);

    // Negative words travel as two's complement and must be seen.
    const auto negative = [&](int id) {
        return std::any_of(c.events.begin(), c.events.end(), [&](const Capture::Event &e) {
            return !e.isLink && e.sensor.id == id && e.sensor.value < 0;
        });
    };
    QVERIFY(negative(0x02));
    QVERIFY(negative(0x24));
    QVERIFY(negative(0x10));

    // The same seed gives the same stream; another seed another one.
    QCOMPARE(capture(7, SixtySecondsUs).bytes, c.bytes);
    QVERIFY(capture(8, SixtySecondsUs).bytes != c.bytes);
}

void TestSimulatedReceiver::coreDecodesEverythingSent_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("randomChunks");

    QTest::newRow("seed 1, chunks of 10") << quint64(1) << false;
    QTest::newRow("seed 1, chunks of 1-10") << quint64(1) << true;
    QTest::newRow("seed 2, chunks of 1-10") << quint64(2) << true;
    QTest::newRow("seed 99, chunks of 1-10") << quint64(99) << true;
}

void TestSimulatedReceiver::coreDecodesEverythingSent()
{
    QFETCH(quint64, seed);
    QFETCH(bool, randomChunks);

    dtsim::ReceiverSimulator sim(seed, dtsim::SenderSetup{.edgeValues = true});
    Capture sent;
    sim.runUntil(SixtySecondsUs, sent);

    RecordingView view;
    TelemetryCore core(view);
    QRandomGenerator chunkSizes{quint32(seed)};
    for (qsizetype at = 0; at < sent.bytes.size();) {
        const qsizetype size =
            std::min<qsizetype>(randomChunks ? chunkSizes.bounded(1, 11) : 10, sent.bytes.size() - at);
        core.decodeChunk(QByteArrayView(sent.bytes).sliced(at, size));
        at += size;
    }

    for (const char *failure :
         {"ERR ON READING", "Пакет данных имеет неверный формат", "неправильный пакет хаба"}) {
        const QString prefix = QString::fromUtf8(failure);
        const auto line = std::find_if(view.log.begin(), view.log.end(),
                                       [&](const QString &l) { return l.startsWith(prefix); });
        QVERIFY2(line == view.log.end(), qPrintable(line == view.log.end() ? QString() : *line));
    }

    // Every stuffing pair on the wire is undone once, at the layer it belongs to.
    const dtsim::StreamStats &s = sim.stats();
    QCOMPARE(view.linesStartingWith(QStringLiteral("получена последовательность 7D5E")), s.linkStuffed7E);
    QCOMPARE(view.linesStartingWith(QStringLiteral("получена последовательность 7D5D")), s.linkStuffed7D);
    QCOMPARE(view.linesStartingWith(QStringLiteral("получена последовательность 5D3E")), s.hubStuffed5E);
    QCOMPARE(view.linesStartingWith(QStringLiteral("получена последовательность 5D3D")), s.hubStuffed5D);

    QCOMPARE(view.hubFrameCount, int(sent.recordPathFrames() - 1));

    std::vector<LinkTexts> sentLinks;
    for (const Capture::Event &e : sent.events)
        if (e.isLink)
            sentLinks.push_back(texts(e.link));
    QCOMPARE(view.links.size(), sentLinks.size());
    for (size_t i = 0; i < sentLinks.size(); ++i)
        QVERIFY2(view.links[i] == sentLinks[i], qPrintable(QStringLiteral("link status frame %1").arg(i)));

    // Replay the sent frames against the trigger rule to know the record and
    // slot each one must be found in, with the link values of its moment.
    static const std::set<int> Triggers{0x24, 0x25, 0x26, 0x02, 0x05, 0x10, 0x03};
    std::set<int> triggersFilled;
    std::map<std::pair<qint64, int>, ExpectedSlot> expected;
    std::map<qint64, LinkTexts> expectedLink; // as the record's last frame saw them
    qint64 record = -1;
    qsizetype overwritten = 0;
    qsizetype beyondRecordPath = 0;
    LinkTexts link;
    for (qsizetype i = 0; i < qsizetype(sent.events.size()); ++i) {
        const Capture::Event &e = sent.events[size_t(i)];
        if (e.isLink) {
            link = texts(e.link);
            continue;
        }
        const int id = e.sensor.id;
        if (id >= FirstNonRecordId) {
            ++beyondRecordPath;
            continue;
        }
        if (record < 0)
            record = 0;
        else if (Triggers.count(id) && triggersFilled.count(id))
            ++record;
        if (Triggers.count(id))
            triggersFilled.insert(id);
        overwritten += expected.count({record, id});
        expected[{record, id}] = {e.sensor.value, i};
        expectedLink[record] = link;
    }
    // A frame overwritten in its own record could not be checked below.
    QCOMPARE(overwritten, 0);
    QCOMPARE(core.records().recordCount(), record + 1);
    // Frames with IDs from 0x32 on were sent, and left no trace in any record.
    QVERIFY(beyondRecordPath > 100);
    for (qint64 r = 0; r < core.records().recordCount(); ++r) {
        const TTelemetryRecord got = core.records().record(r);
        for (int slot = FirstNonRecordId; slot < 0x40; ++slot)
            QVERIFY2(got.slot(slot).isEmpty(),
                     qPrintable(QStringLiteral("record %1 slot %2").arg(r).arg(slot)));
    }

    for (const auto &[key, want] : expected) {
        const TTelemetryRecord got = core.records().record(key.first);
        const QString where = QStringLiteral("sent frame %1 (ID %2, value %3) in record %4")
                                  .arg(want.event)
                                  .arg(key.second, 2, 16, QLatin1Char('0'))
                                  .arg(want.value)
                                  .arg(key.first);
        QVERIFY2(got.slot(key.second) == QString::number(want.value),
                 qPrintable(where + QStringLiteral(": decoded ") + got.slot(key.second)));
    }
    for (const auto &[index, want] : expectedLink) {
        const TTelemetryRecord got = core.records().record(index);
        const LinkTexts gotLink{got.slot(41), got.slot(42), got.slot(43), got.slot(44)};
        QVERIFY2(gotLink == want, qPrintable(QStringLiteral("link values of record %1").arg(index)));
    }
}

QTEST_GUILESS_MAIN(TestSimulatedReceiver)
#include "tst_SimulatedReceiver.moc"
