#include "records/TextArena.h"

#include <QByteArray>
#include <QTest>

#include <vector>

class TestTextArena : public QObject
{
    Q_OBJECT

private slots:
    void entriesKeepTheirBytes();
    void emptyFirstEntry();
    void entriesEndWhereTheNextBegins();
};

void TestTextArena::entriesKeepTheirBytes()
{
    // Enough entries to fill several blocks, one larger than a block among them.
    TextArena arena;
    std::vector<QByteArray> expected;
    for (int i = 0; i < 20000; ++i) {
        // Lengths vary with i: 14 gives "14" repeated 1 + 14 % 13 = 2 times, so "1414".
        QByteArray bytes =
            i == 5000 ? QByteArray(300 * 1024, 'L') : QByteArray::number(i).repeated(1 + i % 13);
        QCOMPARE(arena.append(bytes), qsizetype(expected.size()));
        expected.push_back(bytes);
    }
    QCOMPARE(arena.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < arena.size(); ++i)
        QVERIFY2(arena.at(i) == expected[size_t(i)], qPrintable(QString::number(i)));
}

void TestTextArena::emptyFirstEntry()
{
    TextArena arena;
    QCOMPARE(arena.append({}), 0);
    QCOMPARE(arena.append("abc"), 1);
    QCOMPARE(arena.at(0).size(), 0);
    QCOMPARE(arena.at(1), QByteArrayView("abc"));
}

// An entry ends where the next begins: empty ones, the newest while its
// block still grows, and the last before a block change read whole.
void TestTextArena::entriesEndWhereTheNextBegins()
{
    TextArena arena;
    std::vector<QByteArray> expected;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray bytes = i % 97 == 0 ? QByteArray() : QByteArray(1 + i % 31, char('a' + i % 26));
        arena.append(bytes);
        expected.push_back(bytes);
        QVERIFY2(arena.at(i) == bytes, qPrintable(QString::number(i)));
    }
    for (qsizetype i = 0; i < arena.size(); ++i)
        QVERIFY2(arena.at(i) == expected[size_t(i)], qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(TestTextArena)
#include "tst_TextArena.moc"
