/*
 * Drives a CompactTextView through its public calls and through synthetic mouse and key events,
 * then compares text, row counts, scroll position, selection and clipboard with values computed
 * here. The expected values come from plain string lists and font metrics, so an error in the
 * view's own wrapping or hit-testing cannot hide itself. Tests that depend on layout show the view
 * first, build a Geometry from its font, and only then add text and translate (row, column) cells
 * into pixels. Data-driven tests split into a table of rows and one body that runs for each row.
 */
#include "app/widgets/CompactTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// One step of filling a view: a batch of lines, or text for the end of the last line.
struct Append
{
    // Selects which of the two other fields apply() reads; the unused one stays empty.
    bool toLastLine = false;
    QStringList lines;
    QString text;
};

Append lines(const QStringList &batch)
{
    return Append{false, batch, {}};
}

Append tail(const QString &text)
{
    return Append{true, {}, text};
}

// Steps run strictly in order, because text for the last line joins whatever line is last at that
// moment.
void apply(CompactTextView &view, const QList<Append> &steps)
{
    for (const Append &step : steps) {
        if (step.toLastLine)
            view.appendToLastLine(step.text);
        else
            view.appendLines(step.lines);
    }
}

// Where a character cell sits on screen, worked out from the font alone.
struct Geometry
{
    // Widths are fractional because a rounding error of part of a pixel would grow with each
    // column. The metrics are taken once, so a Geometry goes stale if the view's font changes.
    explicit Geometry(const CompactTextView &view)
        : charWidth(QFontMetricsF(view.textFont()).horizontalAdvance(QLatin1Char('0'))),
          rowHeight(QFontMetrics(view.textFont()).lineSpacing())
    {
    }

    // Takes the margin off both sides and drops a cell that fits only in part. With a margin of 4
    // and cells 8.4 wide, a 420 pixel viewport gives 412 / 8.4 = 49.05, so 49 characters.
    int charsPerRow(int viewportWidth) const
    {
        return int(std::floor((viewportWidth - 2 * CompactTextView::TextMargin) / charWidth));
    }

    // A point inside the cell's left half, so it stands for the place before the cell.
    QPoint cell(int screenRow, int column) const
    {
        // A quarter of a cell in, half a row down: with cells 8 wide, column 3 lands 26 pixels
        // past the margin, well clear of the borders at 24 and 32 where rounding could pick a
        // neighbour.
        return QPoint(int(CompactTextView::TextMargin + (column + 0.25) * charWidth),
                      CompactTextView::TextMargin + screenRow * rowHeight + rowHeight / 2);
    }

    qreal charWidth;
    int rowHeight;
};

// Rounds each line up to whole rows and gives an empty line one row. At 10 characters per row,
// lengths 0, 10 and 11 take 1, 1 and 2 rows. charsPerRow must be positive, and each UTF-16 unit is
// counted as one cell.
qint64 expectedRows(const QStringList &text, int charsPerRow)
{
    qint64 rows = 0;
    for (const QString &line : text)
        rows += std::max<qint64>(1, (line.size() + charsPerRow - 1) / charsPerRow);
    return rows;
}

// The plain text between two (line, column) places, the way a user reads it.
QString textBetween(const QStringList &text, QPoint from, QPoint to)
{
    // Places hold the column in x and the line in y. Swapping makes a backward drag yield the same
    // text as a forward one.
    if (to.y() < from.y() || (to.y() == from.y() && to.x() < from.x()))
        std::swap(from, to);
    // Offsets into the joined text; the extra 1 per line is the line feed that join() puts between
    // lines.
    qsizetype start = 0;
    for (int i = 0; i < from.y(); ++i)
        start += text[i].size() + 1;
    qsizetype end = 0;
    for (int i = 0; i < to.y(); ++i)
        end += text[i].size() + 1;
    return text.join(QLatin1Char('\n')).mid(start + from.x(), end + to.x() - start - from.x());
}

} // namespace

// Test data columns are stored as QVariant, which needs the type registered. The macro specialises
// a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Append)

class TestCompactTextView : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void appending_data();
    void appending();
    void plainTextRoundTrip_data();
    void plainTextRoundTrip();
    void clearStartsAfresh();

    void textFontIsMonospaceAtWidgetSize();
    void wrapRowsFollowWidth();
    void widthChangeKeepsTopLine();

    void mouseSelection_data();
    void mouseSelection();
    void shiftClickExtendsSelection();
    void selectionIsPaintedInHighlightColours();
    void selectAllAndCopy();
    void contextMenu();

    void followEndOrKeepPosition_data();
    void followEndOrKeepPosition();
    void doubleClickSignals();

private:
    // A shown view of a known width; its text is set by each test.
    void showView(CompactTextView &view, int width = 420, int height = 200);
};

// Qt Test calls this before each test function and each data row. Without it, text copied by an
// earlier test could satisfy or spoil a later clipboard check.
void TestCompactTextView::init()
{
    QGuiApplication::clipboard()->clear();
}

// The size given is that of the whole widget. The viewport inside may be smaller, which is why
// tests read its width and height back after this call.
void TestCompactTextView::showView(CompactTextView &view, int width, int height)
{
    view.resize(width, height);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void TestCompactTextView::appending_data()
{
    QTest::addColumn<QList<Append>>("steps");
    QTest::addColumn<QString>("text");

    // The empty view already counts as one empty line, and the first batch fills that line instead
    // of following it.
    QTest::newRow("first line fills the empty view") << QList<Append>{lines({"a"})} << "a";
    QTest::newRow("later batches add lines") << QList<Append>{lines({"a"}), lines({"b", "c"})} << "a\nb\nc";
    QTest::newRow("empty first line is kept") << QList<Append>{lines({"", "a"})} << "\na";
    QTest::newRow("empty batch changes nothing") << QList<Append>{lines({"a"}), lines({})} << "a";
    QTest::newRow("inner LF") << QList<Append>{lines({"a\nb", "c"})} << "a\nb\nc";
    QTest::newRow("inner CRLF is one break") << QList<Append>{lines({"a\r\nb"})} << "a\nb";
    QTest::newRow("inner CR") << QList<Append>{lines({"a\rb"})} << "a\nb";
    // The first CR stands alone and the second pairs with the LF, so there are two breaks and an
    // empty line between them.
    QTest::newRow("CR then CRLF are two breaks") << QList<Append>{lines({"a\r\r\nb"})} << "a\n\nb";
    // Unlike the empty view, an empty last line left by a trailing break is real content: the next
    // batch starts after it.
    QTest::newRow("trailing break leaves an empty last line")
        << QList<Append>{lines({"a\r\n"}), lines({"b"})} << "a\n\nb";
    QTest::newRow("Cyrillic") << QList<Append>{lines({"Ошибка", "Связь"})} << "Ошибка\nСвязь";
    QTest::newRow("stream into the empty view") << QList<Append>{tail(" 7E"), tail(" FE")} << " 7E FE";
    // The last piece is a Cyrillic letter, so a line begun in Latin text must also accept wider
    // characters.
    QTest::newRow("stream extends the last line")
        << QList<Append>{lines({"a", "b"}), tail("cd"), tail("е")} << "a\nbcdе";
    QTest::newRow("lines after the stream start a new line")
        << QList<Append>{tail(" 7E"), lines({"x"})} << " 7E\nx";
    QTest::newRow("break inside stream text starts a line") << QList<Append>{tail("ab\r\ncd")} << "ab\ncd";
}

void TestCompactTextView::appending()
{
    QFETCH(QList<Append>, steps);
    QFETCH(QString, text);

    CompactTextView view;
    apply(view, steps);
    QCOMPARE(view.toPlainText(), text);
    // Lines are one more than breaks, so an empty text still counts as one line.
    QCOMPARE(view.lineCount(), text.count(QLatin1Char('\n')) + 1);
    // Reads the same content back by way of the selection, which must add or lose no break.
    view.selectAll();
    QCOMPARE(view.selectedText(), text);
}

void TestCompactTextView::plainTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one line") << "mLOG"
                              << "mLOG";
    QTest::newRow("only a break") << "\n"
                                  << "\n";
    QTest::newRow("empty lines between") << "a\n\n\nb"
                                         << "a\n\n\nb";
    QTest::newRow("CRLF and CR become LF") << "a\r\nb\rc"
                                           << "a\nb\nc";
    // The last symbol lies outside the Basic Multilingual Plane and takes two UTF-16 units, which
    // must stay together.
    QTest::newRow("mixed scripts") << "Приём 7E\nok ✓ 𝄞"
                                   << "Приём 7E\nok ✓ 𝄞";
}

void TestCompactTextView::plainTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    CompactTextView view;
    // Earlier content shows that setPlainText() replaces the text and does not append to it.
    view.appendLines({"old", "text"});
    view.setPlainText(text);
    QCOMPARE(view.toPlainText(), expected);
    QCOMPARE(view.lineCount(), expected.count(QLatin1Char('\n')) + 1);
}

void TestCompactTextView::clearStartsAfresh()
{
    CompactTextView view;
    view.appendLines({"a", "b"});
    view.selectAll();
    view.clear();
    QCOMPARE(view.toPlainText(), QString());
    QCOMPARE(view.lineCount(), 1);
    QVERIFY(!view.hasSelection());
    // After clear() the view fills its single empty line again; a wrongly remembered line would
    // give "\nc" here.
    view.appendLines({"c"});
    QCOMPARE(view.toPlainText(), QStringLiteral("c"));
}

void TestCompactTextView::textFontIsMonospaceAtWidgetSize()
{
    CompactTextView view;
    QFont big = view.font();
    big.setPixelSize(23);
    view.setFont(big);
    // QFontInfo reports the font actually matched, not just the size that was requested.
    QCOMPARE(QFontInfo(view.textFont()).pixelSize(), 23);
    const QFontMetricsF metrics(view.textFont());
    // Narrow and wide letters advance equally only in a monospace font. Cyrillic must match the
    // digits too, since Geometry measures "0" alone and uses that width for all text.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("WWWW")));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Жж")),
             metrics.horizontalAdvance(QStringLiteral("00")));
}

void TestCompactTextView::wrapRowsFollowWidth()
{
    CompactTextView view;
    showView(view, 500);
    const Geometry geometry(view);
    int perRow = geometry.charsPerRow(view.viewport()->width());
    QCOMPARE(view.charsPerRow(), perRow);
    // Keeps the lengths built from perRow distinct and positive.
    QVERIFY(perRow > 10);

    // Lengths around the row width, where an off-by-one shows.
    QStringList text{QString(),
                     QStringLiteral("x"),
                     QString(perRow - 1, QLatin1Char('a')),
                     QString(perRow, QLatin1Char('b')),
                     QString(perRow + 1, QLatin1Char('c')),
                     QString(3 * perRow, QLatin1Char('d')),
                     QString(2 * perRow + 3, QChar(0x0436))};
    view.appendLines(text);
    // The lines take 1, 1, 1, 1, 2, 3 and 3 rows, 12 in all. perRow was read before filling, so
    // this also relies on the text not changing the row width.
    QCOMPARE(view.rowCount(), expectedRows(text, perRow));

    // Goes narrower, wider, then much narrower, so lines have to both split further and join up
    // again.
    for (int width : {260, 731, 120}) {
        view.resize(width, view.height());
        // Lets pending resize and layout events run before the new viewport width is read.
        QCoreApplication::processEvents();
        perRow = geometry.charsPerRow(view.viewport()->width());
        QCOMPARE(view.charsPerRow(), perRow);
        QCOMPARE(view.rowCount(), expectedRows(text, perRow));
    }

    // The growing last line, and lines appended after it, at the new width.
    view.appendToLastLine(QString(perRow, QLatin1Char('e')));
    // The local list mirrors each change to the view, otherwise the expected count would be for
    // older text.
    text.last() += QString(perRow, QLatin1Char('e'));
    view.appendLines({QString(perRow + 2, QLatin1Char('f'))});
    text.append(QString(perRow + 2, QLatin1Char('f')));
    QCOMPARE(view.rowCount(), expectedRows(text, perRow));
    // The scroll bar counts rows, and its maximum puts the last row at the bottom. With a 200
    // pixel viewport, a margin of 4 and rows of 16, 12 whole rows fit, so 30 rows give a maximum
    // of 18.
    QCOMPARE(view.verticalScrollBar()->maximum(),
             view.rowCount() -
                 (view.viewport()->height() - CompactTextView::TextMargin) / geometry.rowHeight);
}

void TestCompactTextView::widthChangeKeepsTopLine()
{
    CompactTextView view;
    showView(view, 500);
    const Geometry geometry(view);
    QStringList text;
    // Lengths cycle through 1, 14, 27, 40, 53, 66 and 79. Narrowing therefore wraps some lines and
    // not others, and the row where a given line starts really moves.
    for (int i = 0; i < 100; ++i)
        text.append(QString(i % 7 * 13 + 1, QLatin1Char('a' + i % 26)));
    view.appendLines(text);
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(int(expectedRows(text.mid(0, 40), view.charsPerRow())));

    view.resize(170, view.height());
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), expectedRows(text.mid(0, 40), geometry.charsPerRow(view.viewport()->width())));
}

void TestCompactTextView::mouseSelection_data()
{
    // Press and release are given as (line, row within the line, cell in the row);
    // the text between them is worked out from the lines themselves.
    QTest::addColumn<QList<int>>("press");
    QTest::addColumn<QList<int>>("release");

    QTest::newRow("inside one line") << QList<int>{0, 0, 1} << QList<int>{0, 0, 4};
    QTest::newRow("across lines") << QList<int>{0, 0, 2} << QList<int>{2, 0, 3};
    QTest::newRow("dragged backwards") << QList<int>{2, 0, 3} << QList<int>{0, 0, 2};
    QTest::newRow("rows of a wrapped line") << QList<int>{1, 1, 0} << QList<int>{1, 2, 3};
    // Cell 9 lies beyond "alpha", so the press counts as column 5, the end of the line, and the
    // selection is "\n01".
    QTest::newRow("past the end of a short line") << QList<int>{0, 0, 9} << QList<int>{1, 0, 2};
    QTest::newRow("Cyrillic columns") << QList<int>{2, 0, 2} << QList<int>{2, 0, 6};
    QTest::newRow("Cyrillic into the stream line") << QList<int>{2, 0, 7} << QList<int>{3, 0, 3};
}

void TestCompactTextView::mouseSelection()
{
    QFETCH(QList<int>, press);
    QFETCH(QList<int>, release);

    CompactTextView view;
    showView(view);
    const Geometry geometry(view);
    const int perRow = view.charsPerRow();
    QVERIFY(perRow > 10);
    const QStringList text{QStringLiteral("alpha"),
                           QStringLiteral("0123456789").repeated(perRow / 5 + 1).left(2 * perRow + 5),
                           QStringLiteral("Кириллица"), QStringLiteral(" 7E FE 05")};
    // The last line is created empty and filled as a stream, so selection is also tried on text
    // that came in by that path.
    view.appendLines(text.mid(0, 3));
    view.appendLines({QString()});
    view.appendToLastLine(text[3]);

    // Screen rows of each line, counted the way a reader would.
    const QList<int> firstRow{0, 1, 4, 5};
    // Turns a row and cell into a column of the whole line, capped at its length: {1, 1, 0}
    // becomes column perRow, {0, 0, 9} becomes column 5.
    const auto place = [&](const QList<int> &where) {
        const int line = where[0];
        return QPoint(std::min<int>(where[1] * perRow + where[2], text[line].size()), line);
    };
    // Uses the raw cell without the cap, so the pointer really goes past the end of a short line.
    const auto point = [&](const QList<int> &where) {
        return geometry.cell(firstRow[where[0]] + where[1], where[2]);
    };

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, point(press));
    QTest::mouseMove(view.viewport(), point(release));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, point(release));
    QCOMPARE(view.selectedText(), textBetween(text, place(press), place(release)));
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), textBetween(text, place(press), place(release)));
}

void TestCompactTextView::shiftClickExtendsSelection()
{
    CompactTextView view;
    showView(view);
    const Geometry geometry(view);
    view.appendLines({"first line", "second line", "third line"});

    // Column 6 is just before "line" in the first row. A plain click only sets the anchor and
    // selects nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.cell(0, 6));
    QVERIFY(!view.hasSelection());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, geometry.cell(2, 5));
    QCOMPARE(view.selectedText(), QStringLiteral("line\nsecond line\nthird"));
    // A second shift-click moves the same end; the anchor stays.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, geometry.cell(0, 2));
    // The anchor is still column 6 and the moving end is now column 2 before it, so the selection
    // flips direction.
    QCOMPARE(view.selectedText(), QStringLiteral("rst "));
    // A plain click drops the selection.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.cell(1, 1));
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.selectedText(), QString());
}

void TestCompactTextView::selectionIsPaintedInHighlightColours()
{
    CompactTextView view;
    QPalette palette = view.palette();
    // Fixed colours make the pixel checks independent of the desktop theme.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    view.setPalette(palette);
    showView(view);
    const Geometry geometry(view);
    // Columns 1 to 10 are blanks, so the sampled points show pure background and no glyph pixels.
    view.appendLines({"a          b", "c          d"});

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, geometry.cell(1, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, geometry.cell(1, 8));
    const QImage image = view.viewport()->grab().toImage();
    const auto colourAt = [&](int row, int column) {
        const QPoint centre(int(CompactTextView::TextMargin + (column + 0.5) * geometry.charWidth),
                            CompactTextView::TextMargin + row * geometry.rowHeight + geometry.rowHeight / 2);
        // The grabbed image is in device pixels: at a ratio of 2, the point (30, 12) is found at
        // (60, 24).
        return image.pixelColor(centre * image.devicePixelRatio());
    };
    QCOMPARE(colourAt(1, 2), QColor(200, 0, 0));
    // The selection runs from column 2 up to, not including, column 8, so 7 is the last
    // highlighted cell. Column 9 and the row above must keep the base colour.
    QCOMPARE(colourAt(1, 7), QColor(200, 0, 0));
    QCOMPARE(colourAt(1, 9), QColor(Qt::white));
    QCOMPARE(colourAt(0, 4), QColor(Qt::white));
}

void TestCompactTextView::selectAllAndCopy()
{
    CompactTextView view;
    showView(view);
    view.appendLines({"Связь", "7E FE"});
    view.appendToLastLine(QStringLiteral(" 05"));

    // Nothing is selected yet and init() emptied the clipboard, so copying must leave no text
    // there.
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view.selectedText(), QStringLiteral("Связь\n7E FE 05"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Связь\n7E FE 05"));

    // The selection stays where it was while the text grows.
    view.appendLines({"later"});
    // Select All covers the text present at that moment; the later line must not slip into the
    // selection.
    QCOMPARE(view.selectedText(), QStringLiteral("Связь\n7E FE 05"));
}

void TestCompactTextView::contextMenu()
{
    CompactTextView view;
    view.appendLines({"one", "two"});

    // The caller owns the returned menu. It is declared after the view and so destroyed first,
    // which matters if the view is its parent: the other order would delete it twice.
    std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("Копировать"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Выделить всё"));
    QVERIFY(!actions[0]->isEnabled());
    actions[1]->trigger();
    QCOMPARE(view.selectedText(), QStringLiteral("one\ntwo"));

    // Whether Copy is enabled is checked on a fresh menu, built after the selection exists.
    menu.reset(view.createStandardContextMenu());
    QVERIFY(menu->actions()[0]->isEnabled());
    menu->actions()[0]->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

void TestCompactTextView::followEndOrKeepPosition_data()
{
    QTest::addColumn<bool>("atBottom");
    QTest::addColumn<bool>("stream");

    QTest::newRow("lines at the bottom follow") << true << false;
    QTest::newRow("lines scrolled up stay") << false << false;
    QTest::newRow("stream at the bottom follows") << true << true;
    QTest::newRow("stream scrolled up stays") << false << true;
}

void TestCompactTextView::followEndOrKeepPosition()
{
    QFETCH(bool, atBottom);
    QFETCH(bool, stream);

    CompactTextView view;
    showView(view);
    const Geometry geometry(view);
    QStringList text;
    for (int i = 0; i < 100; ++i)
        text.append(QStringLiteral("line %1").arg(i));
    view.appendLines(text);
    QScrollBar *bar = view.verticalScrollBar();
    // Ensures that row 10, used below, is truly away from the bottom.
    QVERIFY(bar->maximum() > 50);
    QCOMPARE(bar->value(), bar->maximum());
    if (!atBottom)
        bar->setValue(10);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.cell(0, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, geometry.cell(1, 4));
    // Every line is one row, so the top row is the top line.
    const int top = bar->value();
    const QString selected = view.selectedText();
    QCOMPARE(selected, textBetween(text, QPoint(0, top), QPoint(4, top + 1)));
    const int before = bar->maximum();

    if (stream)
        view.appendToLastLine(QString(10 * view.charsPerRow(), QLatin1Char('7')));
    else
        view.appendLines(QStringList(10, QStringLiteral("more")));

    QCOMPARE(bar->maximum(), before + 10);
    // At the bottom the view follows the new end; scrolled up, it stays at row 10.
    QCOMPARE(bar->value(), atBottom ? bar->maximum() : 10);
    // The selection belongs to the text, so it must not shift when the rows under it scroll.
    QCOMPARE(view.selectedText(), selected);
}

void TestCompactTextView::doubleClickSignals()
{
    CompactTextView view;
    showView(view);
    view.appendLines({"mLOG"});
    // The spy records only signals sent after it is created. A single click must add none, and a
    // full double click exactly one.
    QSignalSpy spy(&view, &CompactTextView::doubleClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCompactTextView)
#include "tst_CompactTextView.moc"
