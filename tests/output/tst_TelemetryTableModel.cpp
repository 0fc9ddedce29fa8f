/*
 * Fills a TelemetryTableModel column by column and compares what it shows and stores with the
 * record each column came from. Column 0 holds the captions and the columns from 1 on hold
 * records. The first three rows show time, counter and column number, and the rows after them show
 * record slots, but for the empty last one. Texts are read through cellText, which also reaches
 * columns not yet published, and through the Qt model interface, whose column count grows only on
 * publishing.
 */
#include "output/TelemetryTableModel.h"
#include "records/TTelemetryRecord.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestTelemetryTableModel : public QObject
{
    Q_OBJECT

private slots:
    void columnsGrow();
    void rows_data();
    void rows();
    void gpsRowsEmptyWithoutGps();
    void longTexts();
    void captions();
    void snapshot();
    void deferredPublishing();
    void longSessionReadsBackEveryCell();
};

namespace {

// Every slot n holds "s<n>", so each row shows where its text came from.
TTelemetryRecord markedRecord()
{
    TTelemetryRecord r;
    for (int n = 0; n < TTelemetryRecord::SlotCount; ++n)
        r.setSlot(n, QStringLiteral("s%1").arg(n));
    return r;
}

// Minute 3 and 45 ms need leading zeros, so the shown time is 14:03:27:045.
const QTime At(14, 3, 27, 45);

// Rows 3 to 25: the slot, or whole and fraction slots, each row shows.
const std::pair<int, int> ValueRowSlots[] = {
    {41, -1}, {42, -1}, {43, -1}, {44, -1}, {40, -1}, {16, -1}, {17, 25}, {3, -1},
    {4, -1},  {20, 28}, {19, 27}, {18, 26}, {34, -1}, {35, -1}, {1, 9},   {2, -1},
    {5, -1},  {36, -1}, {37, -1}, {38, -1}, {22, -1}, {21, -1}, {23, -1},
};

} // namespace

void TestTelemetryTableModel::columnsGrow()
{
    TelemetryTableModel model;
    // The tester follows the model's signals and fails the test when a change breaks the rules of
    // QAbstractItemModel, so it has to exist before the first column is filled.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
    QCOMPARE(model.rowCount(), 27);
    // A new model already counts the captions and column 1, so filling column 1 inserts nothing.
    QCOMPARE(model.columnCount(), 2);

    model.FillTableColumn(1, markedRecord(), 10, At);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("1"));
    QCOMPARE(inserted.count(), 0);

    // Columns 2 to 5 lie beyond the initial two, so each fill inserts one: 4 signals and 6 columns
    // in the end.
    for (int c = 2; c <= 5; ++c)
        model.FillTableColumn(c, markedRecord(), 10 * c, At);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(inserted.count(), 4);
    // cellText takes the column first, index takes the row first; this line and the next read the
    // same cell, row 2 of column 5.
    QCOMPARE(model.cellText(5, 2), QStringLiteral("5"));
    QCOMPARE(model.data(model.index(2, 5)).toString(), QStringLiteral("5"));
    QCOMPARE(model.cellText(5, 1), QStringLiteral("50"));
    QCOMPARE(model.cellText(1, 1), QStringLiteral("10"));
}

void TestTelemetryTableModel::rows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    // The position in the list is the row. Where a row has a whole and a fraction slot, the two
    // texts are joined without a separator, as in s17s25 for row 9.
    const QStringList texts{"14:03:27:045", "5000000000", "3",      "s41",  "s42", "s43",    "s44",
                            "s40",          "s16",        "s17s25", "s3",   "s4",  "s20s28", "s19s27",
                            "s18s26",       "s34",        "s35",    "s1s9", "s2",  "s5",     "s36",
                            "s37",          "s38",        "s22",    "s21",  "s23", ""};
    for (int row = 0; row < texts.size(); ++row)
        QTest::addRow("row %d", row) << row << texts[row];
}

void TestTelemetryTableModel::rows()
{
    QFETCH(int, row);
    QFETCH(QString, text);

    TelemetryTableModel model;
    // MsCounter is 64-bit: a long session passes 2^32 ms.
    model.FillTableColumn(3, markedRecord(), 5000000000LL, At);
    QCOMPARE(model.cellText(3, row), text);
    QCOMPARE(model.data(model.index(row, 3)).toString(), text);
}

void TestTelemetryTableModel::gpsRowsEmptyWithoutGps()
{
    TTelemetryRecord r;
    // The slots behind gpsRows are left out: without 17 and 25, for example, row 9 has nothing to
    // show. Rows 0 to 2 come from the arguments of the fill, so they have text even for a counter
    // of 0.
    for (const int n : {2, 3, 4, 5, 16, 36, 37, 38, 40, 41, 42, 43, 44})
        r.setSlot(n, QStringLiteral("s%1").arg(n));
    TelemetryTableModel model;
    model.FillTableColumn(1, r, 0, At);

    const QList<int> gpsRows{9, 12, 13, 14, 15, 16, 17, 23, 24, 25, 26};
    for (int row = 0; row < TelemetryTableModel::RowCount; ++row)
        QVERIFY2(model.cellText(1, row).isEmpty() == gpsRows.contains(row), qPrintable(QString::number(row)));
}

void TestTelemetryTableModel::longTexts()
{
    // Texts are kept compactly; a long one must not spill into the next row.
    TTelemetryRecord r = markedRecord();
    // Each of these letters takes two bytes in UTF-8, so the joined cell in row 9 has 200
    // characters, or 400 bytes in that encoding.
    r.setSlot(17, QString(100, QChar(0x0416)));
    r.setSlot(25, QString(100, QChar(0x0436)));
    TelemetryTableModel model;
    model.FillTableColumn(1, r, 0, At);
    QCOMPARE(model.cellText(1, 9), QString(100, QChar(0x0416)) + QString(100, QChar(0x0436)));
    // Row 10 directly follows the long cell and row 25 is the last with slot text, so a shift
    // anywhere between would show in one of them.
    QCOMPARE(model.cellText(1, 10), QStringLiteral("s3"));
    QCOMPARE(model.cellText(1, 25), QStringLiteral("s23"));
}

void TestTelemetryTableModel::captions()
{
    TelemetryTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCaption(0, QStringLiteral("Параметр"));
    model.setCaption(26, QStringLiteral("GPS Час"));
    model.setCaption(27, QStringLiteral("GPS Сек"));
    model.FillTableColumn(1, markedRecord(), 0, At);

    QCOMPARE(model.cellText(0, 0), QStringLiteral("Параметр"));
    QCOMPARE(model.data(model.index(26, 0)).toString(), QStringLiteral("GPS Час"));
    QCOMPARE(model.headerData(26, Qt::Vertical).toString(), QStringLiteral("GPS Час"));
    // Row 27 is stored, never shown; cells outside the grid read as empty.
    QCOMPARE(model.cellText(0, 27), QStringLiteral("GPS Сек"));
    QVERIFY(!model.headerData(27, Qt::Vertical).isValid());
    QCOMPARE(model.cellText(1, 27), QString());
    QCOMPARE(model.cellText(0, 28), QString());
    // Column 2 was not filled, so it reads as empty although column 1 has text in this row.
    QCOMPARE(model.cellText(2, 3), QString());
    QCOMPARE(model.cellText(99, 3), QString());
    QCOMPARE(model.cellText(-1, 3), QString());
    QCOMPARE(model.cellText(1, -1), QString());
}

void TestTelemetryTableModel::snapshot()
{
    TelemetryTableModel model;
    TTelemetryRecord r = markedRecord();
    model.FillTableColumn(1, r, 0, At);
    // The caller may go on changing its record after the fill; the column must keep the texts s2
    // and s41 it was given.
    r.setSlot(2, QStringLiteral("later"));
    r.setSlot(41, QStringLiteral("later"));
    QCOMPARE(model.cellText(1, 18), QStringLiteral("s2"));
    QCOMPARE(model.cellText(1, 3), QStringLiteral("s41"));
}

void TestTelemetryTableModel::deferredPublishing()
{
    TelemetryTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
    model.setDeferredPublishing(true);

    for (int c = 1; c <= 4; ++c)
        model.FillTableColumn(c, markedRecord(), c, At);
    // The published count stays at the initial two, while the stored count takes in the captions
    // and four records, which makes 5.
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.storedColumnCount(), 5);
    QCOMPARE(model.cellText(4, 2), QStringLiteral("4"));
    QCOMPARE(inserted.count(), 0);

    // One call announces the waiting columns together. Arguments 1 and 2 of the signal are the
    // first and last inserted column, here 2 and 4.
    model.publishColumns();
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    QCOMPARE(model.data(model.index(2, 4)).toString(), QStringLiteral("4"));

    model.FillTableColumn(5, markedRecord(), 5, At);
    QCOMPARE(model.columnCount(), 5);
    // Switching deferral off publishes the waiting column 5 without a call to publishColumns, and
    // the next fill is published at once.
    model.setDeferredPublishing(false);
    QCOMPARE(model.columnCount(), 6);
    model.FillTableColumn(6, markedRecord(), 6, At);
    QCOMPARE(model.columnCount(), 7);
}

QTEST_GUILESS_MAIN(TestTelemetryTableModel)
#include "tst_TelemetryTableModel.moc"

// Columns are kept as changes against the column before; every cell of a long
// session must still read back exactly as written, across keyframes, a clock
// passing midnight, and texts that are long or not ASCII.
void TestTelemetryTableModel::longSessionReadsBackEveryCell()
{
    TelemetryTableModel model;
    // The record is carried from column to column, so a cell whose slots are not changed repeats
    // the text before it.
    TTelemetryRecord record = markedRecord();
    QList<QStringList> expected;
    quint32 seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // addMSecs wraps at midnight, so the time starts again from 00:00 once the steps add up to
    // 2000 ms.
    QTime time(23, 59, 58, 0);
    qint64 ms = 0;
    for (int c = 1; c <= 300; ++c) {
        for (int changes = next() % 4; changes > 0; --changes) {
            const int slot = int(next() % 45);
            switch (next() % 5) {
            case 0:
                record.clearSlot(slot);
                break;
            case 1:
                record.setSlot(slot, QStringLiteral("Ж%1").arg(c));
                break;
            case 2:
                record.setSlot(slot, QString(90, QLatin1Char('x')) + QString::number(c));
                break;
            // Cases 3 and 4 store numbers from -35000 to 34999, which go past both ends of a
            // signed 16-bit value.
            default:
                record.setSlotNumber(slot, int(next() % 70000) - 35000);
                break;
            }
        }
        time = time.addMSecs(int(next() % 900));
        // The step is 0 to 490 in tens, so the counter may repeat but does not fall.
        ms += 10 * (next() % 50);
        model.FillTableColumn(c, record, ms, time);
        QStringList cells{time.toString(QStringLiteral("hh:mm:ss:zzz")), QString::number(ms),
                          QString::number(c)};
        // The entries follow the rows from 3 on, so appending them in order keeps list index and
        // row equal. A fraction of -1 means the row shows a single slot.
        for (const auto &[whole, fraction] : ValueRowSlots)
            cells << record.slot(whole) + (fraction >= 0 ? record.slot(fraction) : QString());
        cells << QString();
        expected << cells;
    }
    // Reading starts after the last column is written, so early columns are checked with later
    // ones stored behind them. Columns count from 1, the list from 0.
    for (int c = 1; c <= 300; ++c) {
        for (int row = 0; row < TelemetryTableModel::RowCount; ++row)
            QCOMPARE(model.cellText(c, row), expected[c - 1][row]);
    }
}
