// Good and bad link frames told apart in the raw bytes, wherever the reads
// happen to cut the stream.

#include "diagnosis/FrameScanner.h"

#include <QTest>

namespace {

// Unescapes to nine bytes, FE 64 45 7E 82 and four zeros: the 7D 5E stands for a 7E that must not
// end the frame.
QByteArray linkStatus()
{
    return QByteArray::fromHex("7efe6445"
                               "7d5e"
                               "82000000007e");
}

} // namespace

class TestFrameScanner : public QObject
{
    Q_OBJECT

private slots:
    void countsFrames_data();
    void countsFrames();
};

void TestFrameScanner::countsFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("bad");

    const QByteArray status = linkStatus();
    QTest::newRow("link status with an escape") << status << 1 << 0;
    QTest::newRow("user data, escaped 0x7D") << QByteArray::fromHex("7efd0301"
                                                                    "7d5d"
                                                                    "5e020300007e")
                                             << 1 << 0;
    // Two 7E in a row enclose nothing, and that gap counts as neither a good nor a bad frame.
    QTest::newRow("frames back to back") << status + status + status << 3 << 0;
    // mid(1) drops the second frame's opening 7E, so one delimiter closes the first frame and
    // opens the next.
    QTest::newRow("frames sharing a delimiter") << status + status.mid(1) << 2 << 0;
    QTest::newRow("bytes before the first delimiter") << QByteArray::fromHex("0102fe03") + status << 1 << 0;
    QTest::newRow("cut short") << QByteArray::fromHex("7efe64450000007e") + status << 1 << 1;
    QTest::newRow("overlong") << QByteArray::fromHex("7efe6445000000000000ff7e") + status << 1 << 1;
    QTest::newRow("bad escape") << QByteArray::fromHex("7efe647d11") + status << 1 << 1;
    // A 7E straight after 7D still delimits: it ends the broken frame and opens the good one.
    QTest::newRow("escape cut by a delimiter") << QByteArray::fromHex("7efe647d") + status << 1 << 1;
    QTest::newRow("unknown type") << QByteArray::fromHex("7e1b7ea1") + status << 1 << 2;
    QTest::newRow("noise without delimiters") << QByteArray::fromHex("ff03ef080000fe") << 0 << 0;
}

void TestFrameScanner::countsFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, good);
    QFETCH(int, bad);

    // One read, and two reads split at every offset, count alike.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        // The scanner has to carry its state from one read to the next, as a cut may fall inside a
        // frame or an escape. A new one for each cut starts from nothing.
        FrameScanner scanner;
        LinkCounts counts;
        scanner.scan(QByteArrayView(bytes).first(cut), counts);
        scanner.scan(QByteArrayView(bytes).sliced(cut), counts);
        QCOMPARE(counts.goodFrames, good);
        QCOMPARE(counts.badFrames, bad);
        // Bytes outside frames count too: the noise row has no frame but 7 bytes.
        QCOMPARE(counts.bytes, bytes.size());
    }
}

QTEST_GUILESS_MAIN(TestFrameScanner)
#include "tst_FrameScanner.moc"
