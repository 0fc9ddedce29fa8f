/*
 * Tests how hub sensor frames are pulled out of user-data link frames, whose user bytes form one
 * continuous hub stream. Payloads written as hex text are wrapped into link frames by userFrame
 * and fed to a TelemetryDecoder, and its reports are read back as texts from RecordingEvents. A
 * hub frame is 5E, an ID, a low byte and a high byte, and it counts only once a further 5E
 * arrives. The decoder keeps its state between chunks and link frames, so order matters and no
 * decoder is shared between cases. The last case drives LinkFrameAssembler and HubDecoder by hand
 * and compares the outcome with the decoder's.
 */
#include "RecordingEvents.h"

#include "decode/RangeCheckError.h"
#include "decode/SensorFrameSink.h"

#include <QRegularExpression>
#include <QTest>

class TestHubDecoder : public QObject
{
    Q_OBJECT

private slots:
    void sensorFrames_data();
    void sensorFrames();
    void overflowRecovers();
    void numbersOfEveryId_data();
    void numbersOfEveryId();
    void chunkSplits();
    void directSinkSeesWhatTheDecoderSees();
};

namespace {

// Both carry the prefix RecordingEvents puts before log lines, so they can stand in an expected
// list beside "sensor:" texts.
const QString Pair5D3E = QStringLiteral("log:получена последовательность 5D3E");
const QString Pair5D3D = QStringLiteral("log:получена последовательность 5D3D");

// One user-data link frame from its cells 2 to 9 ("count spare | six user bytes"),
// with the link's own 0x7D stuffing applied, opening and closing 7E included.
QByteArray userFrame(const QString &payload)
{
    const QByteArray cells = hexBytes(payload);
    // Eight cells fill slots 2 to 9 and put the closing 7E into slot 10, where the assembler
    // expects it. Stuffing adds raw bytes but no slots, since each pair collapses again on
    // reading. Q_ASSERT checks this in debug builds only.
    Q_ASSERT(cells.size() == 8);
    QByteArray raw("\x7E\xFD");
    for (const char c : cells) {
        // A raw 7E would read as a delimiter and a raw 7D as the start of a pair. XOR with 0x20
        // turns 7E into 7D 5E and 7D into 7D 5D.
        if (c == '\x7E' || c == '\x7D') {
            raw.append('\x7D');
            raw.append(char(c ^ 0x20));
        } else {
            raw.append(c);
        }
    }
    raw.append('\x7E');
    return raw;
}

QByteArray userFrames(const QStringList &payloads)
{
    QByteArray raw;
    for (const QString &p : payloads)
        raw += userFrame(p);
    return raw;
}

// A stream as the radio sends it: link status frames between user-data frames,
// link escapes, hub pairs split across frames, stale bytes beyond the count.
QByteArray realisticStream()
{
    // A noise byte, a doubled delimiter, then a status frame whose first value 7E travels as 7D
    // 5E.
    QByteArray raw = hexBytes("00 7E 7E FE 7D 5E 5A 6E 6F 00 00 00 00 7E");
    // ID 25 gets its value 20 00 from the second frame. ID 26 gets FF FF there and is closed by
    // the first byte of the third, whose count of 2 hides the "5E 02" behind it. ID 10 is left
    // open.
    raw +=
        userFrames({"06 00 | 5E 24 10 00 5E 25", "06 00 | 20 00 5E 26 FF FF", "02 00 | 5E 10 | 5E 02 00 00"});
    // This status frame comes while the hub frame of ID 10 is open, and must not disturb it.
    raw += hexBytes("7E FE 8C 5A 6E 39 00 00 00 00 7E");
    // 5D 3E 00 gives ID 10 the value 0x005E, 94. The low byte of ID 02 is split, 5D ending one
    // frame and 3D starting the next, for 0x005D, 93. The value 7D of ID 24 is stuffed by
    // userFrame, which makes the decoder log 7D5D. 5D 3E 01 gives ID 26 0x015E, 350, once a later
    // 5E closes it.
    raw += userFrames({"06 00 | 5D 3E 00 5E 02 5D", "04 00 | 3D 00 5E 03 7E 7E", "06 00 | E8 03 5E 24 7D 00",
                       "03 00 | 5E 25 01 00 00 00", "06 00 | 00 5E 26 5D 3E 01"});
    // A link frame that breaks off after its type byte. The 7E FD that follows starts a new one,
    // and the open hub frame of ID 26 goes on.
    raw += hexBytes("01 02 7E FE");
    raw += userFrame("06 00 | 5E 00 00 00 5E 01");
    return raw;
}

// The realistic stream, then a sensor frame that outgrows HubFrame, then
// sensor frames again.
QByteArray streamWithOverflow()
{
    // The 5E restarts the hub frame that the realistic stream left open. The ID and four bytes
    // make 5, and seven frames of six bring that to 47, past the 44 that HubFrame holds, so the
    // overflow falls in the last of them.
    QStringList filling{"06 00 | 5E 10 40 40 40 40"};
    for (int i = 0; i < 7; ++i)
        filling << "06 00 | 40 40 40 40 40 40";
    // After the overflow come 02=25, then ID 00, which reports nothing because its fifth byte is
    // 00 and no delimiter, then 24=1, closed by the 5E in the last frame.
    return realisticStream() + userFrames(filling) + userFrame("06 00 | 5E 02 19 00 5E 00") +
           userFrame("06 00 | 03 07 00 5E 24 01") + userFrame("02 00 | 00 5E 00 00 00 00");
}

// The cuts are ascending offsets from the start of the stream, not lengths. What follows the last
// cut goes in as a final chunk, so an empty list means one chunk. Stream text, hub counts and
// packet dumps are switched on and so take part in the comparison; the separate list of numbers is
// not returned.
QStringList decodeInChunks(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    RecordingEvents events;
    events.recordHubCounts = true;
    TelemetryDecoder decoder(events);
    decoder.setStreamEnabled(true);
    decoder.setPacketFilters(allFrames());
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        decoder.decodeChunk(QByteArrayView(stream).sliced(from, cut - from));
        from = cut;
    }
    decoder.decodeChunk(QByteArrayView(stream).sliced(from));
    return events.events;
}

} // namespace

void TestHubDecoder::sensorFrames_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("expected"); // sensor frames and hub log lines, in order

    // Values come low byte first, so 10 00 is 16. The 5E that closes ID 24 also opens ID 25, whose
    // value arrives in the next link frame.
    QTest::newRow("frames across user-data frames")
        << QStringList{"06 00 | 5E 24 10 00 5E 25", "06 00 | 20 00 5E 33 33 33"}
        << QStringList{"sensor:24=16", "sensor:25=32"};
    QTest::newRow("5E last valid byte, ID first in next")
        << QStringList{"05 00 | 5E 02 19 00 5E 33", "06 00 | 03 E8 03 5E 33 33"}
        << QStringList{"sensor:02=25", "sensor:03=1000"};
    // Stale bytes "5E 10 00" would restart the frame if decoded.
    QTest::newRow("stale bytes beyond the count ignored")
        << QStringList{"03 00 | 5E 02 19 5E 10 00", "02 00 | 00 5E 10 20 30 40", "00 00 | 5E 10 01 00 5E 00"}
        << QStringList{"sensor:02=25"};
    QTest::newRow("count above six reads six")
        << QStringList{"FF 00 | 5E 02 19 00 5E 03"} << QStringList{"sensor:02=25"};
    // Slot 3 is no hub byte: its 5E must not open a frame at slot 4.
    QTest::newRow("slot 3 is not a hub byte") << QStringList{"06 5E | 02 19 00 5E 33 33"} << QStringList{};
    // A 5E that comes from a pair is data and no delimiter: 5D 3E 00 is 0x005E, 94.
    QTest::newRow("5D 3E value byte, then byte below 32")
        << QStringList{"06 00 | 5E 02 5D 3E 00 5E"} << QStringList{Pair5D3E, "sensor:02=94"};
    QTest::newRow("5D 3D value byte")
        << QStringList{"06 00 | 5E 02 5D 3D 01 5E"} << QStringList{Pair5D3D, "sensor:02=349"};
    QTest::newRow("5D 3E high byte") << QStringList{"06 00 | 5E 02 00 5D 3E 5E"}
                                     << QStringList{Pair5D3E, "sensor:02=24064"};
    // The count of 3 ends the first frame right after 5D. The pair is completed by the first
    // counted byte of the next frame, not by the stale 3E bytes in between.
    QTest::newRow("5D 3E split across frames")
        << QStringList{"03 00 | 5E 02 5D 3E 3E 3E", "03 00 | 3E 00 5E 00 00 00"}
        << QStringList{Pair5D3E, "sensor:02=94"};
    QTest::newRow("5D 3D split across frames")
        << QStringList{"04 00 | 5E 02 01 5D 00 00", "01 00 | 3D 00 00 00 00 00", "01 00 | 5E 00 00 00 00 00"}
        << QStringList{Pair5D3D, "sensor:02=23809"};
    // 5D before a byte other than 3E or 3D is an ordinary value byte: 5D 10 is 0x105D, 4189, and
    // no pair is logged.
    QTest::newRow("5D with another byte passes both")
        << QStringList{"06 00 | 5E 02 5D 10 5E 33"} << QStringList{"sensor:02=4189"};
    // The first 5D stands for itself and the second pairs with 3E, so the value is 0x5E5D, 24157.
    QTest::newRow("5D 5D 3E") << QStringList{"06 00 | 5E 02 5D 5D 3E 5E"}
                              << QStringList{Pair5D3E, "sensor:02=24157"};
    // IDs are hexadecimal, and 0x32 is the first one kept from sensorFrame. The 5E after its value
    // opens ID 31 as usual.
    QTest::newRow("IDs from 32 skipped")
        << QStringList{"06 00 | 5E 32 01 02 5E 31", "03 00 | 05 00 5E 00 00 00"}
        << QStringList{"sensor:31=5"};
    QTest::newRow("two frames close in one link frame")
        << QStringList{"03 00 | 5E 24 10 00 00 00", "06 00 | 00 5E 25 20 00 5E"}
        << QStringList{"sensor:24=16", "sensor:25=32"};
    QTest::newRow("signed -1") << QStringList{"06 00 | 5E 10 FF FF 5E 33"} << QStringList{"sensor:10=-1"};
    // 00 80 is 0x8000 and FF 7F is 0x7FFF, the two ends of the signed 16-bit range.
    QTest::newRow("signed extremes") << QStringList{"06 00 | 5E 10 00 80 5E 11", "03 00 | FF 7F 5E 00 00 00"}
                                     << QStringList{"sensor:10=-32768", "sensor:11=32767"};
    // A fifth byte that is no delimiter keeps the frame open until the next start.
    QTest::newRow("wrong fifth byte stays open")
        << QStringList{"06 00 | 5E 10 01 02 03 5E", "04 00 | 02 19 00 5E 00 00"}
        << QStringList{"sensor:02=25"};
}

void TestHubDecoder::sensorFrames()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, expected);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    decoder.decodeChunk(userFrames(frames));

    QStringList seen;
    for (const QString &e : events.events)
        if (e.startsWith("sensor:") || e.startsWith("log:"))
            seen << e;
    QCOMPARE(seen, expected);
    // The count stands at -1 before the first report and rises by one with each sensorFrame, so it
    // trails the number of reports by one. The frame with ID 32 does not raise it.
    QCOMPARE(decoder.hub().HubFrameCount(), int(events.only("sensor:").size()) - 1);
}

void TestHubDecoder::overflowRecovers()
{
    RecordingEvents events;
    events.recordHubCounts = true;
    TelemetryDecoder decoder(events);
    decoder.setPacketFilters(allFrames());
    const QString error = QStringLiteral("log:ERR ON READING: Range check error");

    // ID and four bytes, six frames of six, then three: 44 stored bytes fill HubFrame.
    QStringList filling{"06 00 | 5E 10 40 40 40 40"};
    for (int i = 0; i < 6; ++i)
        filling << "06 00 | 40 40 40 40 40 40";
    filling << "03 00 | 40 40 40 00 00 00";
    decoder.decodeChunk(userFrames(filling));
    QVERIFY(!events.events.contains(error));
    // HubPos counts the bytes stored after the 5E, ID included: 5 + 36 + 3 = 44. A full buffer
    // alone raises nothing.
    QCOMPARE(decoder.hub().HubPos(), HubDecoder::HubFrameSize);

    // The 45th fails at the frame's closing byte; the rest of the chunk is dropped.
    const QByteArray failing = userFrame("01 00 | 40 00 00 00 00 00");
    // Drops the reports of the filling frames, so the checks below see the failing chunk alone.
    // The hub buffer itself stays full.
    events.events.clear();
    decoder.decodeChunk(failing + userFrame("06 00 | 5E 02 19 00 5E 00"));
    QCOMPARE(events.only("log:"), QStringList{error.mid(4)});
    QCOMPARE(events.only("dump:").size(), 0);
    // The failing frame never completes: no end of frame is reported for it.
    QCOMPARE(events.only("done").size(), 0);
    // The hub count is reported once for each byte that gets through. Ten reports for the eleven
    // bytes of this frame show that the closing byte failed and that nothing behind it was
    // decoded.
    QCOMPARE(events.only("hub:").size(), failing.size() - 1);
    QCOMPARE(events.only("sensor:"), QStringList{});
    // The overflow abandons the open hub frame and empties it, so decoding can take up again at
    // the next 5E.
    QVERIFY(!decoder.hub().InHubFrame());
    QCOMPARE(decoder.hub().HubPos(), 0);
    // The closing 7E was not taken over as previous byte, so the 00 before it still stands. The
    // next frame starts all the same, because userFrame gives it an opening 7E of its own.
    QCOMPARE(decoder.assembler().prevByte(), 0x00);

    // The next chunk decodes again.
    events.events.clear();
    decoder.decodeChunk(userFrame("06 00 | 5E 02 19 00 5E 00"));
    QCOMPARE(events.only("sensor:"), QStringList{"02=25"});
    QCOMPARE(events.only("done").size(), 1);
    QCOMPARE(events.only("log:"), QStringList{});
    // From -1 to 0: neither the filling nor the failing frame gave a sensor report, so this is the
    // first one.
    QCOMPARE(decoder.hub().HubFrameCount(), 0);
}

// Subscribers get every ID up to 0x3F; the record path still sees only IDs
// below 0x32, and exactly what it saw before.
void TestHubDecoder::numbersOfEveryId_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("sensors");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("record ID") << QStringList{"06 00 | 5E 02 19 00 5E 00"} << QStringList{"02=25"}
                               << QStringList{"02=25"};
    // 3A and 3B are above the record IDs but within 0x3F, so they appear as numbers only. The 32
    // here is a low byte, value 50, and no ID.
    QTest::newRow("battery IDs beside the record path")
        << QStringList{"06 00 | 5E 3A 0C 00 5E 3B", "04 00 | 32 00 5E 10 00 00"} << QStringList{}
        << QStringList{"3A=12", "3B=50"};
    // ID 40 gets a value and a closing 5E too, yet it is published nowhere.
    QTest::newRow("0x3F is the last ID") << QStringList{"06 00 | 5E 3F 01 00 5E 40", "03 00 | 01 00 5E 00 00 00"}
                                         << QStringList{} << QStringList{"3F=1"};
    // The low byte 5D 3E is 5E and the high byte 5D 3D is 5D, which makes 0x5D5E, 23902.
    QTest::newRow("hub stuffing in the value") << QStringList{"06 00 | 5E 39 5D 3E 5D 3D", "01 00 | 5E 00 00 00 00 00"}
                                               << QStringList{} << QStringList{"39=23902"};
    QTest::newRow("negative value") << QStringList{"06 00 | 5E 24 FF FF 5E 00"} << QStringList{"24=-1"}
                                    << QStringList{"24=-1"};
    QTest::newRow("fifth byte not a delimiter") << QStringList{"06 00 | 5E 3A 01 02 03 5E"} << QStringList{}
                                                << QStringList{};
    // The first frame is not closed, as its fifth byte is 5E only after unstuffing. The plain 5E
    // behind it starts ID 3A afresh, and the bytes end before that frame is closed.
    QTest::newRow("a stuffed 5E is no delimiter")
        << QStringList{"06 00 | 5E 3A 01 02 5D 3E", "04 00 | 5E 3A 01 00 00 00"} << QStringList{}
        << QStringList{};
}

void TestHubDecoder::numbersOfEveryId()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, sensors);
    QFETCH(QStringList, numbers);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    decoder.decodeChunk(userFrames(frames));
    QCOMPARE(events.only("sensor:"), sensors);
    QCOMPARE(events.numbers, numbers);
}

void TestHubDecoder::chunkSplits()
{
    const QByteArray stream = realisticStream();
    const QStringList whole = decodeInChunks(stream, {});
    // The stream carries real content, so equality below means something.
    QCOMPARE(QStringList(whole.filter("sensor:")),
             (QStringList{"sensor:24=16", "sensor:25=32", "sensor:26=-1", "sensor:10=94", "sensor:02=93",
                          "sensor:03=1000", "sensor:24=125", "sensor:25=1", "sensor:26=350", "sensor:00=0"}));
    QVERIFY(whole.contains("log:получена последовательность 7D5E"));
    QVERIFY(whole.contains("log:получена последовательность 7D5D"));
    QVERIFY(whole.contains(Pair5D3D));

    // The cut falls once at every inner position: within escape pairs, between a 7E and its type
    // byte, inside hub frames. State lost at the end of a chunk would change the list.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QCOMPARE(decodeInChunks(stream, {cut}), whole);
    // The reader hands over at most ten bytes at a time.
    for (qsizetype size = 1; size <= 10; ++size) {
        QList<qsizetype> cuts;
        for (qsizetype at = size; at < stream.size(); at += size)
            cuts << at;
        QCOMPARE(decodeInChunks(stream, cuts), whole);
    }
}

// The hub decoder's own entry, through a SensorFrameSink, finds what the
// decoder reports, in the same order.
void TestHubDecoder::directSinkSeesWhatTheDecoderSees()
{
    // sensorFrame gets IDs below 0x32, hubFrameFound those up to 0x3F. The differing prefixes let
    // each kind be compared on its own.
    class Sink : public SensorFrameSink
    {
    public:
        QStringList seen;
        void sensorFrame(int dataId, int value) override
        {
            seen << QStringLiteral("sensor:") + id(dataId) + QLatin1Char('=') + QString::number(value);
        }
        void hubFrameFound(int dataId, qint16 value) override
        {
            seen << QStringLiteral("number:") + id(dataId) + QLatin1Char('=') + QString::number(value);
        }
        static QString id(int dataId)
        {
            return QStringLiteral("%1").arg(dataId, 2, 16, QLatin1Char('0')).toUpper();
        }
        void hubLogLine(const QString &line) override { seen << QStringLiteral("log:") + line; }
    };

    const QByteArray stream = streamWithOverflow();
    Sink sink;
    LinkFrameAssembler assembler;
    HubDecoder hub;
    int overflows = 0;
    for (const char c : stream) {
        // The order matters: feed judges the byte against the previous one, the hub reads the
        // frame before clearFrame empties it, and commitByte comes last to make this byte the
        // previous one. As the catch lies inside, clearing and committing happen after an overflow
        // too.
        if (assembler.feed(quint8(c)).complete) {
            if (assembler.frame().type() == LinkFrame::TypeUserData) {
                try {
                    hub.decodeUserData(assembler.frame(), sink);
                } catch (const RangeCheckError &) {
                    ++overflows;
                }
            }
            assembler.clearFrame();
        }
        assembler.commitByte(quint8(c));
    }
    QCOMPARE(overflows, 1);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    for (const char c : stream) {
        try {
            // ProcessByte lets the RangeCheckError out, whereas decodeChunk logs it and drops the
            // rest of its chunk. Going byte by byte keeps both sides on the same input after the
            // overflow.
            decoder.ProcessByte(quint8(c), 1);
        } catch (const RangeCheckError &) {
        }
    }
    QCOMPARE(sink.seen.filter(QRegularExpression("^sensor:")),
             events.events.filter(QRegularExpression("^sensor:")));
    // The decoder also logs the link's 7D pairs, which the assembler has resolved before the hub
    // sees the frame, so only the hub's pairs are compared.
    QCOMPARE(sink.seen.filter(QRegularExpression("^log:.*5D3[DE]$")),
             events.events.filter(QRegularExpression("^log:.*5D3[DE]$")));
    QStringList numbers;
    for (const QString &n : sink.seen.filter(QRegularExpression("^number:")))
        numbers << n.mid(7);
    // RecordingEvents keeps the values of status frames in the same list as "link ..." texts; the
    // pattern leaves them out.
    QCOMPARE(numbers, events.numbers.filter(QRegularExpression("^[0-9A-F]{2}=")));
    QCOMPARE(hub.HubFrameCount(), decoder.hub().HubFrameCount());
}

QTEST_GUILESS_MAIN(TestHubDecoder)
#include "tst_HubDecoder.moc"
