/*
 * Feeds link status frames byte by byte into a TelemetryDecoder and checks the two signal bars and
 * four texts its LinkStatus then shows. The bar rule is also tested alone, on a SignalBar given
 * plain values, and the texts straight on LinkStatus. Frames in one test share a decoder, so each
 * expected bar builds on the maximum the frame before it left.
 */
#include "RecordingEvents.h"

#include "decode/SignalBar.h"

#include <QTest>

class TestLinkStatus : public QObject
{
    Q_OBJECT

private slots:
    void signalBar_data();
    void signalBar();
    void linkStatusFrame();
    void textsFollowEveryFrame();
};

namespace {
QString barText(const SignalBar &bar)
{
    return QStringLiteral("%1/%2").arg(bar.shownPosition()).arg(bar.maximum());
}

void feed(TelemetryDecoder &decoder, const QString &bytes)
{
    // Where char is signed, 0xFE reads as -2; the cast below hands it over as 254.
    for (const char b : hexBytes(bytes))
        decoder.ProcessByte(quint8(b), 1);
}
} // namespace

void TestLinkStatus::signalBar_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("shown"); // "position/maximum" after each value

    // The maximum starts at 115. A value under half of it pulls it down to that value: 57 is under
    // 57.5, 58 is not.
    QTest::newRow("57 lowers 115") << QList<int>{57} << QStringList{"57/57"};
    QTest::newRow("58 keeps 115") << QList<int>{58} << QStringList{"58/115"};
    // A value above the maximum raises it, but the position is held to the old maximum for that
    // update, so 200 reaches its place only the second time.
    QTest::newRow("raise to 200") << QList<int>{200, 200} << QStringList{"115/200", "200/200"};
    QTest::newRow("0, then raise") << QList<int>{0, 50, 50} << QStringList{"0/0", "0/50", "50/50"};
    // Half of 201 is 100.5, so 100 lowers it; integer halving would not.
    QTest::newRow("odd maximum halved as real") << QList<int>{201, 100} << QStringList{"115/201", "100/100"};
    QTest::newRow("exactly half keeps") << QList<int>{200, 100} << QStringList{"115/200", "100/200"};
    QTest::newRow("lowered, then raised") << QList<int>{57, 115} << QStringList{"57/57", "57/115"};
}

void TestLinkStatus::signalBar()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, shown);

    SignalBar bar(50);
    QCOMPARE(barText(bar), QStringLiteral("50/115"));
    QStringList seen;
    for (const int v : values) {
        bar.update(v);
        seen << barText(bar);
    }
    QCOMPARE(seen, shown);
}

void TestLinkStatus::linkStatusFrame()
{
    RecordingEvents events;
    TelemetryDecoder decoder(events);
    const LinkStatus &status = decoder.linkStatus();
    QCOMPARE(status.texts().rssiTx, QStringLiteral("rssi tx"));
    QCOMPARE(status.texts().rssiRx, QStringLiteral("rssi rx"));
    QCOMPARE(status.texts().a1, QStringLiteral("A1"));
    QCOMPARE(status.texts().a2, QStringLiteral("A2"));
    QCOMPARE(barText(status.rxBar()), QStringLiteral("50/115"));
    QCOMPARE(barText(status.txBar()), QStringLiteral("0/115"));

    // After FE come A1, A2, TX and RX: 8C 5A 6E 6F is 140 90 110 111.
    feed(decoder, "7E FE 8C 5A 6E 6F 00 00 00 00 7E");
    QCOMPARE(events.only("link:"), QStringList{"140 90 110 111"});
    QCOMPARE(barText(status.rxBar()), QStringLiteral("111/115"));
    QCOMPARE(barText(status.txBar()), QStringLiteral("110/115"));

    // RX in slot 5, TX in slot 4: each bar follows its own value.
    feed(decoder, "FE 00 01 39 C8 00 00 00 00 7E");
    // C8 is 200, over the 115 in force, so the position stops at 115 and the maximum grows. 39 is
    // 57, under half of 115, so the TX maximum drops. The 7E that closed the last frame opens this
    // one.
    QCOMPARE(barText(status.rxBar()), QStringLiteral("115/200"));
    QCOMPARE(barText(status.txBar()), QStringLiteral("57/57"));
    QCOMPARE(status.texts().rssiRx, QStringLiteral("200"));
    QCOMPARE(status.texts().rssiTx, QStringLiteral("57"));
    QCOMPARE(status.texts().a1, QStringLiteral("0"));
    QCOMPARE(status.texts().a2, QStringLiteral("1"));

    // Link status frames with a bad format change nothing.
    feed(decoder, "FE 05 06 07 08 00 00 00 00 00");
    // The tenth byte was 00 where the closing 7E is due.
    QCOMPARE(status.texts().a1, QStringLiteral("0"));
    QCOMPARE(events.only("link:").size(), 2);
}

void TestLinkStatus::textsFollowEveryFrame()
{
    // Values that stay, swap between fields and change length; texts handed
    // out before a frame keep what they said.
    const QList<QList<int>> frames{
        {5, 120, 7, 255}, {5, 120, 255, 7}, {120, 5, 7, 7}, {0, 0, 100, 9}, {0, 0, 100, 9}};
    LinkStatus status;
    QList<QStringList> kept;
    for (const QList<int> &f : frames) {
        status.apply(f[0], f[1], f[2], f[3]);
        const LinkTexts &t = status.texts();
        kept << QStringList{t.a1, t.a2, t.rssiTx, t.rssiRx};
        QCOMPARE(kept.last(), (QStringList{QString::number(f[0]), QString::number(f[1]),
                                           QString::number(f[2]), QString::number(f[3])}));
    }
    // Reads the TX texts again after the last frame: 7, 255, 7, 100, 100. One overwritten in place
    // by a later apply() would differ here.
    for (qsizetype i = 0; i < frames.size(); ++i)
        QCOMPARE(kept[i][2], QString::number(frames[i][2]));
}

QTEST_GUILESS_MAIN(TestLinkStatus)
#include "tst_LinkStatus.moc"
