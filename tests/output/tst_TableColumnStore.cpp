/*
 * Round-trips pseudo-random table columns through a TableColumnStore and compares each cell with a
 * plain copy kept in a map. One loop appends 600 columns in rising order, deriving each from the
 * one before, and a second loop reads them back by column number once all are in. The same
 * sequence runs for both data rows, which differ only in how the field views are laid out in
 * memory.
 */
#include "output/TableColumnStore.h"

#include <QByteArray>
#include <QTest>

#include <map>
#include <vector>

class TestTableColumnStore : public QObject
{
    Q_OBJECT

private slots:
    void cellsComeBackAsStored_data();
    void cellsComeBackAsStored();
};

namespace {

// What was appended for one column, with owned bytes, so it outlasts the views passed to the
// store.
struct Column
{
    qint64 msCounter;
    quint32 msOfDay;
    std::vector<QByteArray> fields;
};

} // namespace

void TestTableColumnStore::cellsComeBackAsStored_data()
{
    QTest::addColumn<bool>("backToBack"); // fields given in one buffer, as the table model does
    QTest::newRow("fields back to back") << true;
    QTest::newRow("fields apart") << false;
}

// Columns in order with gaps, cells that change little or much, of every
// length the encoding tells apart, against what was stored.
void TestTableColumnStore::cellsComeBackAsStored()
{
    QFETCH(bool, backToBack);
    const std::vector<QByteArray> texts{"",
                                        "1",
                                        "-3",
                                        "120",
                                        "rssi tx",
                                        "12345678",
                                        "12345",
                                        "12346",
                                        "123456789012345",
                                        "123456789012340",
                                        "1234567890123456789",
                                        QByteArray(254, 'a'),
                                        QByteArray(255, 'b'),
                                        QByteArray(300, 'c'),
                                        QByteArray(0xFFFF, 'd'),
                                        QByteArray(0x10000 + 7, 'e')};
    // The fixed seed repeats the same columns on every run, so a failing cell can be reproduced.
    // The low 8 bits are dropped because they repeat with short periods in such a generator.
    quint32 seed = 99;
    const auto next = [&](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };

    TableColumnStore store;
    std::map<qint64, Column> expected;
    Column last{0, 0, std::vector<QByteArray>(TableColumnStore::FieldCount)};
    qint64 column = 1;
    for (int i = 0; i < 600; ++i) {
        Column c = last;
        // About one step in three goes back by less than 2^20, the others go forward by less than
        // 2^30, so differences of both signs occur.
        c.msCounter += qint64(next(3)) == 0 ? -qint64(next(1u << 20)) : qint64(next(1u << 30));
        c.msOfDay = next(86'400'000);
        for (quint32 changes = next(4); changes > 0; --changes)
            c.fields[next(TableColumnStore::FieldCount)] = texts[next(quint32(texts.size()))];

        QByteArray buffer;
        for (const QByteArray &field : c.fields)
            buffer += field;
        // The views own nothing: buffer must be complete before they are taken and must live until
        // append returns.
        TableColumnStore::Fields fields;
        qsizetype at = 0;
        for (int f = 0; f < TableColumnStore::FieldCount; ++f) {
            fields[f] = backToBack ? QByteArrayView(buffer).sliced(at, c.fields[f].size())
                                   : QByteArrayView(c.fields[f]);
            at += c.fields[f].size();
        }
        store.append(column, c.msCounter, c.msOfDay, fields);
        expected[column] = c;
        last = c;
        // Mostly the next column; now and then a gap.
        column += next(20) == 0 ? 2 + qint64(next(10)) : 1;
    }

    // Starts below the first column and ends two past the last, so contains is also checked
    // outside the stored range.
    for (qint64 c = 0; c <= expected.rbegin()->first + 2; ++c) {
        const auto found = expected.find(c);
        QCOMPARE(store.contains(c), found != expected.end());
        if (found == expected.end())
            continue;
        QCOMPARE(store.msCounter(c), found->second.msCounter);
        QCOMPARE(store.msOfDay(c), found->second.msOfDay);
        for (int f = 0; f < TableColumnStore::FieldCount; ++f) {
            // Longer cells are cut to what a two-byte length can say.
            const QByteArray &stored = found->second.fields[size_t(f)];
            // The 65543-byte text reads back as its first 65535 bytes, while the one of 65535
            // bytes comes back whole.
            QVERIFY2(store.field(c, f) ==
                         QByteArrayView(stored).first(std::min<qsizetype>(stored.size(), 0xFFFF)),
                     qPrintable(QStringLiteral("column %1 field %2").arg(c).arg(f)));
        }
    }
}

QTEST_GUILESS_MAIN(TestTableColumnStore)
#include "tst_TableColumnStore.moc"
