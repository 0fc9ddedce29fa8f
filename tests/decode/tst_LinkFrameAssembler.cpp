/*
 * Tests how raw bytes become link frames of twelve slots, through delimiters, 7D pairs, restarts
 * and wrong closing bytes, and which stream text the bytes give. The bytes go through a whole
 * TelemetryDecoder. A frame is cleared once it is handled, so RecordingEvents copies its slots at
 * the packet dump. For that, the packet filters must be on and its decoder pointer set before the
 * bytes go in.
 */
#include "RecordingEvents.h"

#include <QTest>

class TestLinkFrameAssembler : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void countAboveOne();
    void streamText_data();
    void streamText();
};

void TestLinkFrameAssembler::frames_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("logs");

    // The log line ends with the wrong byte in hex without a leading zero, so 09 shows as "9".
    const QString bad = QStringLiteral("Пакет данных имеет неверный формат: ");
    // Slot 0 holds 7E, slot 1 the type, slots 2 to 9 the values and slot 10 the closing 7E. Slot
    // 11 stays 0.
    const QString fe = QStringLiteral("7E FE 01 02 03 04 05 06 07 08 7E 00");
    const QString fd = QStringLiteral("7E FD 11 12 13 14 15 16 17 18 7E 00");

    QTest::newRow("link status frame")
        << "7E FE 01 02 03 04 05 06 07 08 7E" << QStringList{fe} << QStringList{};
    // PrevByte starts at 0, so the leading FE is not a frame start.
    QTest::newRow("first byte never starts")
        << "FE 01 02 03 04 05 06 07 08 7E" << QStringList{} << QStringList{};
    // The pair takes one slot, so eight values arrive in nine raw bytes and the closing 7E still
    // lands in slot 10.
    QTest::newRow("7D 5E") << "7E FE 01 7D 5E 03 04 05 06 07 08 7E"
                           << QStringList{"7E FE 01 7E 03 04 05 06 07 08 7E 00"}
                           << QStringList{"получена последовательность 7D5E"};
    QTest::newRow("7D 5D") << "7E FD 01 02 7D 5D 04 05 06 07 08 7E"
                           << QStringList{"7E FD 01 02 7D 04 05 06 07 08 7E 00"}
                           << QStringList{"получена последовательность 7D5D"};
    // The first 7D is stored as it is, since neither 5E nor 5D follows it.
    QTest::newRow("7D 7D 5E: second escape byte pairs")
        << "7E FE 7D 7D 5E 03 04 05 06 07 08 7E" << QStringList{"7E FE 7D 7E 03 04 05 06 07 08 7E 00"}
        << QStringList{"получена последовательность 7D5E"};
    // The hub's own pairs belong to the hub stream and stay as two bytes.
    QTest::newRow("5D 3E left alone") << "7E FE 01 5D 3E 03 04 05 06 07 7E"
                                      << QStringList{"7E FE 01 5D 3E 03 04 05 06 07 7E 00"} << QStringList{};
    QTest::newRow("5D 3D left alone") << "7E FE 5D 3D 5D 3E 05 06 07 08 7E"
                                      << QStringList{"7E FE 5D 3D 5D 3E 05 06 07 08 7E 00"} << QStringList{};
    QTest::newRow("escape pair while idle") << "00 7D 5E 7D 5D" << QStringList{} << QStringList{};
    // 7E with a type byte behind it starts over even in mid-frame. The three values read so far
    // are dropped without a log line.
    QTest::newRow("start inside a frame")
        << "7E FE 01 02 03 7E FD 11 12 13 14 15 16 17 18 7E" << QStringList{fd} << QStringList{};
    // One 7E closes the first frame and opens the second: clearing the frame does not stop it from
    // being the previous byte when FD arrives.
    QTest::newRow("shared delimiter") << "7E FE 01 02 03 04 05 06 07 08 7E FD 11 12 13 14 15 16 17 18 7E"
                                      << QStringList{fe, fd} << QStringList{};
    QTest::newRow("doubled delimiter") << "7E FE 01 02 03 04 05 06 07 08 7E 7E FD 11 12 13 14 15 16 17 18 7E"
                                       << QStringList{fe, fd} << QStringList{};
    QTest::newRow("7E then other type")
        << "7E FC 01 02 03 04 05 06 07 08 7E" << QStringList{} << QStringList{};
    // Only slots 0 to 2 and 11 are cleared; the eleventh byte stays in slot 10.
    QTest::newRow("bad format 00") << "7E FE 01 02 03 04 05 06 07 08 00"
                                   << QStringList{"00 00 00 02 03 04 05 06 07 08 00 00"}
                                   << QStringList{bad + "0"};
    QTest::newRow("bad format AB") << "7E FD 01 02 03 04 05 06 07 08 AB"
                                   << QStringList{"00 00 00 02 03 04 05 06 07 08 AB 00"}
                                   << QStringList{bad + "AB"};
    // A 7D in slot 10 is judged at once as a wrong closing byte. The 5E then finds no open frame,
    // so no pair is logged.
    QTest::newRow("escape byte as eleventh")
        << "7E FE 01 02 03 04 05 06 07 08 7D 5E" << QStringList{"00 00 00 02 03 04 05 06 07 08 7D 00"}
        << QStringList{bad + "7D"};
    // The pair collapses into slot 9 and the frame waits for its closing byte.
    QTest::newRow("pair into slot 9")
        << "7E FE 01 02 03 04 05 06 07 7D 5E 7E" << QStringList{"7E FE 01 02 03 04 05 06 07 7E 7E 00"}
        << QStringList{"получена последовательность 7D5E"};
    // A frame of bad format is still dumped, and then given up, so the 7E FD right behind it
    // starts a frame as usual.
    QTest::newRow("bad format, then next frame")
        << "7E FE 01 02 03 04 05 06 07 08 09 7E FD 11 12 13 14 15 16 17 18 7E"
        << QStringList{"00 00 00 02 03 04 05 06 07 08 09 00", fd} << QStringList{bad + "9"};
}

void TestLinkFrameAssembler::frames()
{
    QFETCH(QString, bytes);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, logs);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    events.decoder = &decoder;
    decoder.setPacketFilters(allFrames());
    // A count of 1 keeps the notice about more than one byte out of the compared logs.
    for (const char b : hexBytes(bytes))
        decoder.ProcessByte(quint8(b), 1);

    QCOMPARE(events.only("frame:"), frames);
    QCOMPARE(events.only("log:"), logs);
    // Each row ends outside a frame, either after a completed one or without having started any.
    QCOMPARE(decoder.assembler().linkPos(), 0);
}

void TestLinkFrameAssembler::countAboveOne()
{
    // The decoder pointer in events stays null here, so no "frame:" text appears before the dump.
    RecordingEvents events;
    TelemetryDecoder decoder(events);
    decoder.setPacketFilters(allFrames());
    const QByteArray bytes = hexBytes("7E FE 01 02 03 04 05 06 07 08");
    for (const char b : bytes)
        decoder.ProcessByte(quint8(b), 1);
    // This byte closes the frame, so one call yields the whole list and fixes its order: the
    // notice, link status, dump, end of frame. The ten bytes before it report nothing.
    decoder.ProcessByte(0x7E, 3);

    // The byte is processed as with count 1; the count shows only in the log and the dump.
    QCOMPARE(events.events, (QStringList{"log:получено более 1 байта. получено: 3 байт", "link:1 2 3 4",
                                         "dump:t: 3    FE  01  02  03  04  05  06  07  08", "done"}));
}

void TestLinkFrameAssembler::streamText_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("texts");

    // Each byte gives a space and its hex value without a leading zero. No frame is completed
    // here, so the text does not depend on framing.
    QTest::newRow("7E 05 FE") << true << "7E 05 FE" << QStringList{" 7E", " 5", " FE"};
    QTest::newRow("00 0A 10 FF") << true << "00 0A 10 FF" << QStringList{" 0", " A", " 10", " FF"};
    QTest::newRow("unticked") << false << "7E 05 FE" << QStringList{};
}

void TestLinkFrameAssembler::streamText()
{
    QFETCH(bool, enabled);
    QFETCH(QString, bytes);
    QFETCH(QStringList, texts);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    decoder.setStreamEnabled(enabled);
    decoder.decodeChunk(hexBytes(bytes));
    // The chunk goes in with one call but comes out as one text per byte, in order.
    QCOMPARE(events.only("stream:"), texts);
}

QTEST_GUILESS_MAIN(TestLinkFrameAssembler)
#include "tst_LinkFrameAssembler.moc"
