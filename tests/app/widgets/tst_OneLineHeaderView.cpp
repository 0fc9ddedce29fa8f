// The table's header keeps the thickness QHeaderView would give it, without
// measuring its captions again at every inserted column, and measures again
// when the font changes.

#include "app/widgets/OneLineHeaderView.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QTest>

namespace {

// One column per record, captioned with its time of day, as the telemetry table.
class GrowingModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // A valid parent is a cell, and cells have no children, so the model stays a flat table.
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.column() * 10 + index.row()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        // Captions of different widths: "1:02:03:004" against "11:22:33:444".
        return QStringLiteral("%1:%2:%3:%4").arg(section % 13).arg(section % 60).arg(section % 7).arg(section * 7);
    }
    // The new column's index is the count before the increment, so it is both first and last of
    // the inserted range. The count may change only between the begin and end calls, because views
    // adjust their sections from these signals.
    void addColumn()
    {
        beginInsertColumns({}, m_columns, m_columns);
        ++m_columns;
        endInsertColumns();
    }

private:
    int m_columns = 0;
};

// Counts how often a caption is really measured. The override passes each call on, so the sizes
// stay those of OneLineHeaderView; the counter is mutable because the measuring method is const.
class CountingHeader : public OneLineHeaderView
{
public:
    using OneLineHeaderView::OneLineHeaderView;
    mutable int measured = 0;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        ++measured;
        return OneLineHeaderView::sectionSizeFromContents(logicalIndex);
    }
};

} // namespace

class TestOneLineHeaderView : public QObject
{
    Q_OBJECT

private slots:
    void sameThicknessWithoutMeasuringEveryInsert();
};

// Two tables share one model, one with the stock header and one with the header under test, so the
// expected thickness comes from QHeaderView itself and holds for any style or font.
void TestOneLineHeaderView::sameThicknessWithoutMeasuringEveryInsert()
{
    // Declared before the views, so it is destroyed after them.
    GrowingModel model;
    QTableView plain;
    plain.setModel(&model);
    QTableView fast;
    auto *header = new CountingHeader(Qt::Horizontal, &fast);
    fast.setHorizontalHeader(header);
    fast.setModel(&model);
    plain.show();
    fast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fast));

    QCOMPARE(header->sizeHint(), plain.horizontalHeader()->sizeHint()); // empty
    // 250 columns are more than the 200 captions QHeaderView looks at, so in the counted run below
    // it would pay the full price for each insert.
    for (int i = 0; i < 250; ++i)
        model.addColumn();
    QCOMPARE(header->sizeHint().height(), plain.horizontalHeader()->sizeHint().height());
    QCOMPARE(header->height(), plain.horizontalHeader()->height());

    // What the first 250 inserts cost is left out. With 300 more inserts, a count below 300 means
    // less than one measured caption per insert on average.
    header->measured = 0;
    for (int i = 0; i < 300; ++i)
        model.addColumn();
    // QHeaderView measures up to 200 captions after each insert: 60,000 here.
    QVERIFY2(header->measured < 300, qPrintable(QString::number(header->measured)));
    QCOMPARE(header->height(), plain.horizontalHeader()->height());

    QFont larger = fast.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    // Taken before the font changes. The check that the plain header grew past it shows that the
    // larger font matters here; without it, a thickness kept from the old font could pass the
    // comparison.
    const int before = header->sizeHint().height();
    plain.setFont(larger);
    fast.setFont(larger);
    QVERIFY(plain.horizontalHeader()->sizeHint().height() > before);
    QCOMPARE(header->sizeHint().height(), plain.horizontalHeader()->sizeHint().height());
    // The hint must be right at once, but the header's real height follows only when the view lays
    // itself out again, so this comparison retries while events run.
    QTRY_COMPARE(header->height(), plain.horizontalHeader()->height());
}

QTEST_MAIN(TestOneLineHeaderView)
#include "tst_OneLineHeaderView.moc"
