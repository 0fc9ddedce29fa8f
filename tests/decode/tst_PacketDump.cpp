/*
 * Sends three frames through one TelemetryDecoder, a good FE, a good FD and one with a bad format,
 * and checks which of them come out as dump lines. Each data row sets the three filters and lists
 * the lines expected, in the order the frames are fed.
 */
#include "RecordingEvents.h"

#include <QTest>

class TestPacketDump : public QObject
{
    Q_OBJECT

private slots:
    void packetDump_data();
    void packetDump();
};

namespace {
void feed(TelemetryDecoder &decoder, const QString &bytes)
{
    for (const char b : hexBytes(bytes))
        decoder.ProcessByte(quint8(b), 1);
}
} // namespace

void TestPacketDump::packetDump_data()
{
    QTest::addColumn<bool>("fe");
    QTest::addColumn<bool>("fd");
    QTest::addColumn<bool>("others");
    QTest::addColumn<QStringList>("lines");

    const QString feLine = QStringLiteral("t: 1    FE  8C  5A  6E  6F  00  00  00  00");
    const QString fdLine = QStringLiteral("t: 1    FD  03  00  5E  7E  7D  0A  00  FF");
    // Sent as FE 0B 0C and so on up to 13. The first two bytes are expected as 00, and the 13,
    // which stands where the closing 7E is due, is left out.
    const QString badLine = QStringLiteral("t: 1    00  00  0C  0D  0E  0F  10  11  12");

    QTest::newRow("none") << false << false << false << QStringList{};
    QTest::newRow("FE") << true << false << false << QStringList{feLine};
    QTest::newRow("FD") << false << true << false << QStringList{fdLine};
    // A frame that starts with FE but has a bad format falls under the third filter, not the
    // first.
    QTest::newRow("others: bad format only") << false << false << true << QStringList{badLine};
    QTest::newRow("all") << true << true << true << QStringList{feLine, fdLine, badLine};
}

void TestPacketDump::packetDump()
{
    QFETCH(bool, fe);
    QFETCH(bool, fd);
    QFETCH(bool, others);
    QFETCH(QStringList, lines);

    RecordingEvents events;
    TelemetryDecoder decoder(events);
    decoder.setPacketFilters({fe, fd, others});
    feed(decoder, "7E FE 8C 5A 6E 6F 00 00 00 00 7E");
    QCOMPARE(decoder.packetDumpLine().isEmpty(), !fe);
    // The dump shows the frame after link unescaping (7D 5E → 7E, 7D 5D → 7D).
    feed(decoder, "FD 03 00 5E 7D 5E 7D 5D 0A 00 FF 7E");
    feed(decoder, "FE 0B 0C 0D 0E 0F 10 11 12 13");
    QCOMPARE(events.only("dump:"), lines);
}

QTEST_GUILESS_MAIN(TestPacketDump)
#include "tst_PacketDump.moc"
