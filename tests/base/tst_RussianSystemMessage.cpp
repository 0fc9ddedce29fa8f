// The common errors in our own Russian; the rest as the system words them.

#include "base/RussianSystemMessage.h"
#include "base/SystemMessage.h"

#include <QTest>

#include <cerrno>

class TestRussianSystemMessage : public QObject
{
    Q_OBJECT

private slots:
    void commonErrors_data();
    void commonErrors();
    void othersAsTheSystemSays();
};

// The codes are given by their errno names because the numbers behind them can differ between
// platforms.
void TestRussianSystemMessage::commonErrors_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("нет такого файла или устройства");
    QTest::newRow("EBUSY") << EBUSY << QStringLiteral("устройство занято");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("нет прав доступа");
    QTest::newRow("EIO") << EIO << QStringLiteral("ошибка ввода-вывода");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("нет места на диске");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("диск только для чтения");
    QTest::newRow("ENXIO") << ENXIO << QStringLiteral("устройство не отвечает или отключено");
}

// Runs once per row of commonErrors_data(); the whole text must match, not just a part of it.
void TestRussianSystemMessage::commonErrors()
{
    QFETCH(int, errorCode);
    QFETCH(QString, expected);
    QCOMPARE(RussianSystemMessage::text(errorCode), expected);
}

// EPIPE stands for the codes without a Russian text of their own. The expected text is asked from
// SystemMessage instead of being written out, so the test holds whatever wording or language the
// system uses.
void TestRussianSystemMessage::othersAsTheSystemSays()
{
    QCOMPARE(RussianSystemMessage::text(EPIPE), SystemMessage::text(EPIPE));
    // Two empty texts would also compare equal above, so this makes sure there is something to
    // show.
    QVERIFY(!RussianSystemMessage::text(EPIPE).isEmpty());
}

QTEST_APPLESS_MAIN(TestRussianSystemMessage)
#include "tst_RussianSystemMessage.moc"
