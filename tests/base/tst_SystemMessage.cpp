// Runs without a QCoreApplication, so the C library keeps the "C" locale and
// its English texts, whatever the machine's language.

#include "base/SystemMessage.h"

#include <QTest>

#include <cerrno>
#include <cstring>

class TestSystemMessage : public QObject
{
    Q_OBJECT

private slots:
    void textOfACode_data();
    void textOfACode();
    void libraryTextsPassUnchanged();
    void trimmed_data();
    void trimmed();
};

void TestSystemMessage::textOfACode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    // glibc keeps the known texts in a table and writes an unknown code's
    // text into the caller's buffer: both ways out are here.
    QTest::newRow("ENOENT") << ENOENT << "No such file or directory";
    QTest::newRow("EACCES") << EACCES << "Permission denied";
    QTest::newRow("EIO") << EIO << "Input/output error";
    QTest::newRow("EBUSY") << EBUSY << "Device or resource busy";
    QTest::newRow("ENOSPC") << ENOSPC << "No space left on device";
    QTest::newRow("EAGAIN") << EAGAIN << "Resource temporarily unavailable";
    QTest::newRow("unknown") << 123456 << "Unknown error 123456";
    QTest::newRow("negative") << -7 << "Unknown error -7";
}

void TestSystemMessage::textOfACode()
{
#ifndef __GLIBC__
    QSKIP("the expected texts are glibc's");
#endif
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(SystemMessage::text(code), expected);
}

// Failure messages that quoted strerror() untrimmed read the same through
// SystemMessage: none of the library's texts has a tail to cut.
void TestSystemMessage::libraryTextsPassUnchanged()
{
    for (int code = 0; code < 200; ++code)
        QCOMPARE(SystemMessage::text(code), QString::fromLocal8Bit(std::strerror(code)));
}

void TestSystemMessage::trimmed_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Input/output error"
                           << "Input/output error";
    QTest::newRow("full stop and CR LF") << "Access is denied.\r\n"
                                         << "Access is denied";
    QTest::newRow("mixed tail") << "Busy. .\t\x01"
                                << "Busy";
    QTest::newRow("inner stops and leading blanks stay") << "  v1.2 is bad. "
                                                         << "  v1.2 is bad";
    QTest::newRow("nothing but tail") << " .\n"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSystemMessage::trimmed()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(SystemMessage::trimmed(message), expected);
}

QTEST_APPLESS_MAIN(TestSystemMessage)
#include "tst_SystemMessage.moc"
