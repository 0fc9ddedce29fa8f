// Sizes in the status bar in Russian units, with the plural the number asks for.

#include "app/widgets/DataSizeText.h"

#include <QTest>

class TestDataSizeText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

// A row is named after what it covers, and text() runs once per row. The unit's ending goes by the
// last two digits: 1 takes "байт", 2 to 4 take "байта", but 11 to 14 take "байт" again. So 22
// reads "22 байта" while 113, ending in 13, reads "113 байт".
void TestDataSizeText::text_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << qint64(0) << QStringLiteral("0 байт");
    QTest::newRow("one") << qint64(1) << QStringLiteral("1 байт");
    QTest::newRow("two") << qint64(2) << QStringLiteral("2 байта");
    QTest::newRow("four") << qint64(4) << QStringLiteral("4 байта");
    QTest::newRow("five") << qint64(5) << QStringLiteral("5 байт");
    QTest::newRow("twelve") << qint64(12) << QStringLiteral("12 байт");
    QTest::newRow("twenty-two") << qint64(22) << QStringLiteral("22 байта");
    QTest::newRow("hundred and thirteen") << qint64(113) << QStringLiteral("113 байт");
    QTest::newRow("last byte count") << qint64(1023) << QStringLiteral("1023 байта");
    QTest::newRow("one KB") << qint64(1024) << QStringLiteral("1,0 КБ");
    // 21197 / 1024 is 20.70, shown with one decimal and a comma.
    QTest::newRow("a short flight") << qint64(21197) << QStringLiteral("20,7 КБ");
    QTest::newRow("no group separator") << qint64(1023 * 1024) << QStringLiteral("1023,0 КБ");
    // 1048575 / 1024 is 1023.999, which to one decimal would read "1024,0 КБ". The unit must
    // therefore be settled by the rounded number, not by the byte count alone.
    QTest::newRow("rounds up to the next unit") << qint64(1024 * 1024 - 1) << QStringLiteral("1,0 МБ");
    QTest::newRow("MB") << qint64(3 * 1024 * 1024 / 2) << QStringLiteral("1,5 МБ");
    // The 5 is made 64-bit before multiplying: 5 * 1024³ is 5368709120, too much for an int.
    QTest::newRow("GB") << qint64(5) * 1024 * 1024 * 1024 << QStringLiteral("5,0 ГБ");
}

void TestDataSizeText::text()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(DataSizeText::text(bytes), expected);
}

QTEST_APPLESS_MAIN(TestDataSizeText)
#include "tst_DataSizeText.moc"
