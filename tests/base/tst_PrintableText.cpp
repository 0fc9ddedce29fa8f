/*
 * Checks that PrintableText::escaped() writes control characters as visible backslash codes and
 * leaves other text as it is. Each row of escaped_data() pairs a text with its expected form, and
 * escaped() compares them.
 */
#include "base/PrintableText.h"

#include <QTest>

class TestPrintableText : public QObject
{
    Q_OBJECT

private slots:
    void escaped_data();
    void escaped();
};

void TestPrintableText::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "/dev/ttyUSB0"
                           << "/dev/ttyUSB0";
    QTest::newRow("cyrillic and symbols") << "порт №1 (тест)"
                                          << "порт №1 (тест)";
    // The length is given because the NUL would otherwise end the string after "a".
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "a\\x00b";
    QTest::newRow("escape sequence") << "\x1b]0;owned\x07\x1b[2J"
                                     << "\\x1b]0;owned\\x07\\x1b[2J";
    QTest::newRow("line ends and tab") << "a\nb\r\tc"
                                       << "a\\nb\\r\\tc";
    QTest::newRow("DEL") << "a\x7f"
                         << "a\\x7f";
    // Built from a QChar because a lone 0x9b byte in a literal is not valid UTF-8.
    QTest::newRow("C1 CSI") << QString(QChar(0x9b)) + "31m"
                            << "\\x9b31m";
    // C1 ends at 0x9f, so 0xa0 passes unchanged.
    QTest::newRow("first after C1") << QString(QChar(0xa0)) << QString(QChar(0xa0));
    // Backslashes are not doubled, so the result is for reading and cannot be turned back
    // reliably.
    QTest::newRow("backslash stays") << "C:\\x"
                                     << "C:\\x";
}

void TestPrintableText::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(PrintableText::escaped(text), shown);
}

QTEST_APPLESS_MAIN(TestPrintableText)
#include "tst_PrintableText.moc"
