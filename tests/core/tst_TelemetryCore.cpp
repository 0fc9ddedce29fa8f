#include "core/TelemetryCore.h"
#include "core/TelemetryView.h"
#include "decode/LinkStatus.h"
#include "decode/TelemetrySubscriber.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TestTelemetryCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneLinkFrameInOrder();
    void linkValuesReachRecords();
    void laterValuesShowInNextColumn();
    void triggerlessHubNeverPresented();
    void numberingContinuesAfterNewConnection();
    void everySubscriberGetsTheNumbers();
    void replayedChunksPublishAsLive();
    void msCounterFollowsTheClock();
    void bufferedOutputWritesTheSameFile();

private:
    QTemporaryDir m_dir;
};

namespace {

// Keeps what the core reports as one ordered list. A log line also notes how
// many table columns were filled at that moment, so the order "column, then
// output text" shows.
class RecordingView : public TelemetryView
{
public:
    QStringList events;
    TelemetryCore *core = nullptr;

    void AddLogLine(const QString &text) override
    {
        events << QStringLiteral("log:%1|filled=%2").arg(text).arg(filledColumns());
    }
    void appendStreamText(QLatin1StringView text) override
    {
        events << QStringLiteral("stream:") + QString(text);
    }
    void showLinkStatus(const LinkStatus &status) override
    {
        const LinkTexts &t = status.texts();
        events << QStringLiteral("link:%1 %2 %3 %4").arg(t.a1, t.a2, t.rssiTx, t.rssiRx);
    }
    void appendPacketDumpLine(const QString &line) override { events << QStringLiteral("dump:") + line; }
    void showLiveValues(const LiveValues::Texts &texts) override
    {
        QStringList shown;
        for (const std::optional<QString> &t : texts)
            shown << t.value_or(QStringLiteral("-"));
        events << QStringLiteral("live:") + shown.join(QLatin1Char(' '));
    }
    void showHubFrameCount(int count) override { events << QStringLiteral("hub:") + QString::number(count); }

private:
    int filledColumns() const
    {
        int c = 0;
        while (core && !core->table().cellText(c + 1, 2).isEmpty())
            ++c;
        return c;
    }
};

// Keeps every number published, with its time.
class RecordingSubscriber : public TelemetrySubscriber
{
public:
    QStringList seen;
    void hubFrame(const HubFrameSample &s) override
    {
        seen << QStringLiteral("hub %1=%2 @%3").arg(s.dataId, 2, 16, QLatin1Char('0')).arg(s.value).arg(s.timeMs);
    }
    void linkFrame(const LinkFrameSample &s) override
    {
        seen << QStringLiteral("link %1 %2 %3 %4 @%5")
                    .arg(s.a1)
                    .arg(s.a2)
                    .arg(s.uplinkRssi)
                    .arg(s.downlinkRssi)
                    .arg(s.timeMs);
    }
};

QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace

void TestTelemetryCore::init()
{
    QVERIFY(m_dir.isValid());
}

void TestTelemetryCore::oneLinkFrameInOrder()
{
    RecordingView view;
    TelemetryCore core(view);
    view.core = &core;
    core.startOutput(m_dir.filePath("out.csv"), QStringLiteral("temp1;rpm"));
    // Record 0 gets temperature 10 and RPM 100; a temperature frame stays open.
    core.decodeChunk(hexBytes("7E 7E FD 06 00 5E 02 0A 00 5E 03 7E FD 05 00 64 00 5E 02 14 00 7E"));

    view.events.clear();
    core.decoder().setStreamEnabled(true);
    core.decoder().setPacketFilters({true, true, true});
    // This user-data frame closes two sensor frames, each starting a record.
    const QByteArray frame = hexBytes("FD 06 00 00 5E 03 C8 00 5E");
    for (const char b : frame)
        core.ProcessByte(quint8(b), 1);
    QCOMPARE(view.events.size(), 2 * frame.size());
    QCOMPARE(view.events.last(), QStringLiteral("hub:1"));
    view.events.clear();
    core.ProcessByte(0x7E, 2);

    QCOMPARE(view.events, (QStringList{
                              "stream: 7E",
                              "log:получено более 1 байта. получено: 2 байт|filled=0",
                              "dump:t: 2    FD  06  00  00  5E  03  C8  00  5E",
                              "live:- 20 - 200 - - - - - - -",
                              "log:20;100|filled=1",
                              "log:20;200|filled=2",
                              "hub:3",
                          }));
    QCOMPARE(core.outputLine(), QStringLiteral("20;200"));

    // Each column is its record: record 1 still has the carried RPM.
    TelemetryTableModel &table = core.table();
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE((QStringList{table.cellText(1, 2), table.cellText(1, 18), table.cellText(1, 10)}),
             (QStringList{"1", "20", "100"}));
    QCOMPARE((QStringList{table.cellText(2, 2), table.cellText(2, 18), table.cellText(2, 10)}),
             (QStringList{"2", "20", "200"}));
    // No link status frame yet: the link edits' start texts.
    QCOMPARE(
        (QStringList{table.cellText(2, 3), table.cellText(2, 4), table.cellText(2, 5), table.cellText(2, 6)}),
        (QStringList{"rssi tx", "rssi rx", "A1", "A2"}));

    // A link status frame: its values are shown before its dump.
    view.events.clear();
    core.decodeChunk(hexBytes("FE 8C 5A 6E 6F 00 00 00 00"));
    core.ProcessByte(0x7E, 2);
    QCOMPARE(
        view.events.mid(view.events.indexOf("stream: 7E")),
        (QStringList{"stream: 7E", "log:получено более 1 байта. получено: 2 байт|filled=2",
                     "link:140 90 110 111", "dump:t: 2    FE  8C  5A  6E  6F  00  00  00  00", "hub:3"}));
}

void TestTelemetryCore::linkValuesReachRecords()
{
    RecordingView view;
    TelemetryCore core(view);
    core.decodeChunk(hexBytes("7E 7E FE 8C 5A 6E 6F 00 00 00 00 7E"));
    QCOMPARE(view.events.filter("link:"), QStringList{"link:140 90 110 111"});
    core.decodeChunk(hexBytes("FD 06 00 5E 24 01 00 5E 24 7E FD 03 00 02 00 5E 00 00 00 7E"));

    QCOMPARE(core.records().currentRecordIndex(), 1);
    QCOMPARE(
        (QStringList{core.table().cellText(1, 3), core.table().cellText(1, 4), core.table().cellText(1, 5),
                     core.table().cellText(1, 6), core.table().cellText(1, 20)}),
        (QStringList{"110", "111", "140", "90", "2"}));
}

void TestTelemetryCore::laterValuesShowInNextColumn()
{
    RecordingView view;
    TelemetryCore core(view);
    // Record 1 starts and is presented.
    core.decodeChunk(hexBytes("7E 7E FD 06 00 5E 24 01 00 5E 24 7E FD 03 00 02 00 5E 00 00 00 7E"));
    QCOMPARE(core.table().cellText(1, 2), QStringLiteral("1"));
    view.events.clear();

    // Fuel and link values after the presentation: stored in record 1, not shown in its column.
    core.decodeChunk(hexBytes("FD 06 00 04 09 00 5E 24 03 7E FE 8C 5A 6E 6F 00 00 00 00 7E"));
    QCOMPARE(core.records().currentRecord().slot(4), QStringLiteral("9"));
    QCOMPARE(view.events.filter("live:"), QStringList{});
    QCOMPARE(core.table().cellText(1, 11), QString());
    QCOMPARE(core.table().cellText(1, 5), QStringLiteral("A1"));

    // The next start carries them into column 2 and the live view.
    core.decodeChunk(hexBytes("FD 02 00 00 5E 00 00 00 00 7E"));
    QCOMPARE(core.records().currentRecordIndex(), 2);
    QCOMPARE(core.table().cellText(2, 11), QStringLiteral("9"));
    QCOMPARE(core.table().cellText(2, 5), QStringLiteral("140"));
    QCOMPARE(core.table().cellText(2, 20), QStringLiteral("3"));
    QCOMPARE(view.events.filter("live:"), QStringList{"live:- - - - 9 - - - - - -"});
}

void TestTelemetryCore::triggerlessHubNeverPresented()
{
    RecordingView view;
    TelemetryCore core(view);
    core.startOutput(m_dir.filePath("gps.csv"), QStringLiteral("line"));
    view.events.clear();
    // GPS only: latitude, longitude, altitude, again and again.
    for (int i = 0; i < 20; ++i)
        core.decodeChunk(hexBytes("7E FD 06 00 5E 13 2B 00 5E 12 7E FD 06 00 2A 00 5E 01 64 00 7E"));

    QCOMPARE(core.records().recordCount(), 1);
    QCOMPARE(core.records().currentRecord().slot(19), QStringLiteral("43"));
    QCOMPARE(view.events.filter("live:"), QStringList{});
    QCOMPARE(view.events.filter("log:"), QStringList{});
    QCOMPARE(core.table().columnCount(), 2);
    QCOMPARE(core.table().cellText(1, 2), QString());
}

void TestTelemetryCore::numberingContinuesAfterNewConnection()
{
    RecordingView view;
    TelemetryCore core(view);
    core.startOutput(m_dir.filePath("a.csv"), QStringLiteral("a"));
    core.setMsCounter(123456);
    // Accelerometer X every sensor frame: records 1 to 3.
    core.decodeChunk(hexBytes("7E 7E FD 06 00 5E 24 01 00 5E 24 7E FD 06 00 02 00 5E 24 03 00 7E"
                              "FD 06 00 5E 24 04 00 5E 24 7E"));
    QCOMPARE(core.records().currentRecordIndex(), 3);
    QCOMPARE(core.table().cellText(3, 1), QStringLiteral("123456"));

    // A new connection: new output file and template, counter restarted.
    core.startOutput(m_dir.filePath("b.csv"), QStringLiteral("b"));
    core.setMsCounter(7);
    view.events.clear();
    core.decodeChunk(hexBytes("FD 03 00 05 00 5E 00 00 00 7E"));

    QCOMPARE(core.records().currentRecordIndex(), 4);
    QCOMPARE(core.table().columnCount(), 5);
    QCOMPARE(core.table().cellText(4, 2), QStringLiteral("4"));
    QCOMPARE(core.table().cellText(4, 1), QStringLiteral("7"));
    QCOMPARE(core.table().cellText(4, 20), QStringLiteral("5"));
    QCOMPARE(view.events.filter("log:"), QStringList{"log:b|filled=0"});
}

// A link frame and hub frames, one of a battery ID the records never see.
const char *const SubscribedStream = "7E 7E FE 8C 5A 6E 6F 00 00 00 00 7E"
                                     "FD 06 00 5E 3A 0C 00 5E 28 7E"
                                     "FD 06 00 0A 00 5E 24 FF FF 7E"
                                     "FD 01 00 5E 00 00 00 00 00 7E";

void TestTelemetryCore::everySubscriberGetsTheNumbers()
{
    RecordingView view;
    qint64 now = 1000;
    TelemetryCore core(view, [&now] { return now; });
    view.core = &core;
    RecordingSubscriber first;
    RecordingSubscriber second;
    core.addSubscriber(&first);
    core.addSubscriber(&second);
    core.addSubscriber(&first); // once is enough

    const QByteArray stream = hexBytes(SubscribedStream);
    core.decodeChunk(stream.left(12));
    now = 1036;
    core.decodeChunk(stream.mid(12));
    const QStringList expected{"link 140 90 110 111 @1000", "hub 3a=12 @1036", "hub 28=10 @1036",
                               "hub 24=-1 @1036"};
    QCOMPARE(first.seen, expected);
    QCOMPARE(second.seen, expected);
    // The battery ID stays off the record path.
    QCOMPARE(core.records().recordCount(), qint64(1));
    QVERIFY(core.records().currentRecord().isEmpty(0x3A));
    QCOMPARE(core.records().currentRecord().slot(0x28), QStringLiteral("10"));

    core.removeSubscriber(&first);
    core.decodeChunk(stream.left(12), 5000);
    QCOMPARE(first.seen.size(), expected.size());
    QCOMPARE(second.seen.last(), QStringLiteral("link 140 90 110 111 @5000"));
}

// A recording replayed with its stamps publishes what the live port did, at
// the times the port received it.
void TestTelemetryCore::replayedChunksPublishAsLive()
{
    const QByteArray stream = hexBytes(SubscribedStream);
    RecordingView liveView;
    qint64 now = 0;
    TelemetryCore live(liveView, [&now] { return now; });
    RecordingSubscriber liveSeen;
    live.addSubscriber(&liveSeen);
    QList<qint64> stamps;
    for (qsizetype at = 0; at < stream.size(); at += 10) {
        now += 10;
        stamps << now;
        live.decodeChunk(stream.mid(at, 10));
    }

    RecordingView replayView;
    TelemetryCore replay(replayView, [] { return qint64(-777); }); // never asked
    RecordingSubscriber replaySeen;
    replay.addSubscriber(&replaySeen);
    for (qsizetype i = 0; i < stamps.size(); ++i)
        replay.decodeChunk(stream.mid(i * 10, 10), stamps[i]);

    QCOMPARE(liveSeen.seen.size(), 4);
    QCOMPARE(replaySeen.seen, liveSeen.seen);
    QCOMPARE(replayView.events, liveView.events);
}

// MsCounter is 0 at the connection start, then the receive time since the
// output start in steps of 10 ms, and holds when the connection ends.
void TestTelemetryCore::msCounterFollowsTheClock()
{
    RecordingView view;
    qint64 now = 5000;
    TelemetryCore core(view, [&now] { return now; });
    core.setMsCounter(0);
    QCOMPARE(core.msCounter(), qint64(0));
    core.startMsCounter(5000);
    now = 5009;
    QCOMPARE(core.msCounter(), qint64(0));
    now = 6237;
    QCOMPARE(core.msCounter(), qint64(1230));

    // Records take the counter at their chunk's receive time.
    const QByteArray frames = hexBytes("7E 7E FD 06 00 5E 24 01 00 5E 24 7E FD 06 00 02 00 5E 24 03 00 7E"
                                       "FD 01 00 5E 00 00 00 00 00 7E");
    core.decodeChunk(frames, 7777);
    QCOMPARE(core.table().cellText(1, 1), QStringLiteral("2770"));
    QCOMPARE(core.table().cellText(2, 1), QStringLiteral("2770"));
    // A stamp from before the start (a chunk read just before it) counts as 0.
    core.decodeChunk(hexBytes("FD 06 00 5E 24 05 00 5E 00 7E"), 4990);
    QCOMPARE(core.table().cellText(3, 1), QStringLiteral("0"));

    now = 9000;
    core.stopMsCounter();
    now = 20000;
    QCOMPARE(core.msCounter(), qint64(4000));
}

namespace {

// Keeps the log lines only: a long run, where RecordingView's column count
// per line would cost too much.
class LogView : public TelemetryView
{
public:
    QStringList log;
    void AddLogLine(const QString &text) override { log << text; }
    void appendStreamText(QLatin1StringView) override {}
    void showLinkStatus(const LinkStatus &) override {}
    void appendPacketDumpLine(const QString &) override {}
    void showLiveValues(const LiveValues::Texts &) override {}
    void showHubFrameCount(int) override {}
};

// `records` records of temperature, RPM and altitude, every value different,
// some needing the hub's and the link's stuffing, a link status frame now and
// then.
QByteArray manyRecords(int records)
{
    QByteArray hub;
    const auto add = [&hub](int id, int value) {
        hub.append('\x5E').append(char(id));
        for (const int byte : {value & 0xFF, (value >> 8) & 0xFF}) {
            if (byte == 0x5E || byte == 0x5D)
                hub.append('\x5D').append(char(byte ^ 0x60));
            else
                hub.append(char(byte));
        }
    };
    for (int i = 0; i < records; ++i) {
        add(0x02, i % 200 - 40);
        add(0x03, i * 7);
        add(0x10, 0x5E00 + i % 512);
    }
    hub.append('\x5E');
    // Link frames share their delimiters; 7E and 7D in a frame's cells are escaped.
    QByteArray stream("\x7E");
    const auto frame = [&stream](const QByteArray &cells) {
        stream.append(cells[0]);
        for (const char c : cells.mid(1)) {
            if (c == '\x7E' || c == '\x7D')
                stream.append('\x7D').append(char(c ^ 0x20));
            else
                stream.append(c);
        }
        stream.append('\x7E');
    };
    for (qsizetype at = 0; at < hub.size(); at += 6) {
        if (at % 60 == 0)
            frame(QByteArray("\xFE") + char(at % 250) + '\x7D' + '\x7E' + char(at % 90) +
                  QByteArray(4, '\0'));
        const qsizetype valid = std::min<qsizetype>(6, hub.size() - at);
        frame(QByteArray("\xFD") + char(valid) + '\0' + hub.mid(at, 6).leftJustified(6, '\0'));
    }
    return stream;
}

} // namespace

// A file decoded with buffered output ends up as the file written record by
// record, with the same log; records are held until the end or a switch back.
void TestTelemetryCore::bufferedOutputWritesTheSameFile()
{
    const QByteArray stream = manyRecords(3000);
    const QString templateText = QStringLiteral("temp1;rpm;altitude;rssitx;rssirx;a1;a2;temp2;fuel\r\n");
    const auto readAll = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto decode = [&](TelemetryCore &core, qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; at += 10)
            core.decodeChunk(stream.mid(at, std::min<qsizetype>(10, to - at)), at);
    };

    LogView liveView;
    TelemetryCore live(liveView);
    const QString livePath = m_dir.filePath("live.csv");
    live.setTelemetryFileName(livePath);
    live.startOutput(livePath, templateText);
    decode(live, 0, stream.size());
    QVERIFY(live.records().recordCount() > 2900);
    const QByteArray expected = readAll(livePath);
    // More than the buffer holds, so that it is written on the way.
    QVERIFY(expected.size() > 2 * OutputFile::BufferLimitBytes);

    LogView bufferedView;
    TelemetryCore buffered(bufferedView);
    const QString bufferedPath = m_dir.filePath("buffered.csv");
    buffered.setTelemetryFileName(bufferedPath);
    buffered.setBufferedOutput(true);
    buffered.startOutput(bufferedPath, templateText);
    decode(buffered, 0, stream.size() / 2);
    QByteArray written = readAll(bufferedPath);
    QVERIFY(written.size() > 0);
    QVERIFY(expected.startsWith(written));
    QCOMPARE(written.size(), buffered.outputFile().fileSize());
    QVERIFY(buffered.outputFile().bufferedBytes() > 0);
    QVERIFY(buffered.outputFile().bufferedBytes() < OutputFile::BufferLimitBytes);

    // Switched back to a write per record, the held records are written first.
    buffered.setBufferedOutput(false);
    const qint64 afterSwitch = readAll(bufferedPath).size();
    QVERIFY(afterSwitch > written.size());
    decode(buffered, stream.size() / 2, stream.size() * 3 / 4);
    QCOMPARE(readAll(bufferedPath), expected.left(buffered.outputFile().fileSize()));

    buffered.setBufferedOutput(true);
    decode(buffered, stream.size() * 3 / 4, stream.size());
    QVERIFY(readAll(bufferedPath).size() < expected.size());
    buffered.flushOutput();
    QCOMPARE(readAll(bufferedPath), expected);
    QCOMPARE(bufferedView.log, liveView.log);
    QCOMPARE(buffered.outputFile().recordsWritten(), live.outputFile().recordsWritten());
}

QTEST_GUILESS_MAIN(TestTelemetryCore)
#include "tst_TelemetryCore.moc"
