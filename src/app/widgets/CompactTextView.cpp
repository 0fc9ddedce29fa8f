/*
 * Text enters through appendBroken(), which cuts it at line breaks and feeds appendPiece() and
 * startLine(). These keep the UTF-8 buffer and three parallel lists in step, with one entry per
 * line for its byte start, UTF-16 length and first screen row. Rows follow from lengths divided by
 * the characters that fit across, so relayout() recomputes them only when that number changes. The
 * scroll bar counts in rows; painting and hit testing start from its value and find the line by
 * binary search. The selection is a pair of line and column positions, turned into byte offsets
 * only when text is copied out.
 */
#include "app/widgets/CompactTextView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// UTF-8 length of the first `column` UTF-16 units of `text`, never splitting a surrogate pair.
qsizetype utf8Length(QStringView text, qsizetype column)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < column; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A column between the two halves of a pair counts only what stands before the pair.
            if (i + 1 >= column)
                break;
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// QFontInfo::fixedPitch() is unreliable (fontconfig calls Noto Sans Mono "dual"), so measure.
bool hasEqualCells(const QFont &font)
{
    // A narrow, a wide and a Cyrillic letter must all be exactly as wide as the digit, since
    // columns are placed by multiplying one cell width.
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('0'));
    return metrics.horizontalAdvance(QLatin1Char('i')) == cell &&
           metrics.horizontalAdvance(QLatin1Char('W')) == cell &&
           metrics.horizontalAdvance(QChar(0x0416)) == cell;
}

} // namespace

CompactTextView::CompactTextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    updateTextFont();
    relayout();
}

void CompactTextView::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // Whether the view follows the end must be read before the text grows: afterwards the old
    // scroll value is compared with a larger maximum.
    const bool follow = isAtEnd();
    // Like QPlainTextEdit::appendPlainText: the first line of an empty view is reused.
    bool reuseLine = isEmptyText();
    for (const QString &line : lines) {
        if (!reuseLine)
            startLine();
        reuseLine = false;
        appendBroken(line);
    }
    updateScrollRange(follow);
    viewport()->update();
}

void CompactTextView::appendToLastLine(QStringView text)
{
    if (text.isEmpty())
        return;
    const bool follow = isAtEnd();
    appendBroken(text);
    updateScrollRange(follow);
    viewport()->update();
}

void CompactTextView::setPlainText(const QString &text)
{
    // clear() also drops the selection, whose positions could point past the end of a shorter
    // text. The view then stays at the top instead of following the end.
    clear();
    appendBroken(text);
    updateScrollRange(false);
    viewport()->update();
}

void CompactTextView::clear()
{
    // Fresh containers give the memory of a long session back.
    m_text = QByteArray();
    // One empty line remains in each list, because last() is called on them without a check for
    // emptiness.
    m_lineStart = {0};
    m_lineChars = {0};
    m_rowStart = {0};
    m_anchor = m_cursor = Position();
    m_selecting = false;
    updateScrollRange(false);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

QString CompactTextView::toPlainText() const
{
    return QString::fromUtf8(m_text);
}

qint64 CompactTextView::rowCount() const
{
    // The last line's row count is worked out on each call, so text can be added to that line
    // without touching m_rowStart.
    return m_rowStart.last() + rowsOf(lineCount() - 1);
}

QString CompactTextView::selectedText() const
{
    if (!hasSelection())
        return QString();
    // The anchor may lie after the cursor when the user drags backwards, so the two are put in
    // order first.
    const qsizetype from = byteOffset(std::min(m_anchor, m_cursor));
    const qsizetype to = byteOffset(std::max(m_anchor, m_cursor));
    // Lines are stored with '\n' between them, so a byte range is the joined text.
    return QString::fromUtf8(m_text.constData() + from, to - from);
}

void CompactTextView::selectAll()
{
    m_anchor = Position();
    m_cursor = Position{lineCount() - 1, qsizetype(m_lineChars.last())};
    viewport()->update();
}

void CompactTextView::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

QMenu *CompactTextView::createStandardContextMenu(QWidget *parent)
{
    // The menu belongs to the given parent; without one the caller has to delete it. The enabled
    // states are those of the moment the menu is built.
    auto *menu = new QMenu(parent);
    QAction *copyAction = menu->addAction(QStringLiteral("Копировать"), this, &CompactTextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction *selectAllAction =
        menu->addAction(QStringLiteral("Выделить всё"), this, &CompactTextView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!isEmptyText());
    return menu;
}

qsizetype CompactTextView::lineEnd(qsizetype line) const
{
    // A line ends just before its '\n', which sits one byte ahead of the next line's start; the
    // last line has no '\n' and runs to the end of the buffer.
    return line + 1 < lineCount() ? m_lineStart[line + 1] - 1 : m_text.size();
}

QString CompactTextView::lineText(qsizetype line) const
{
    return QString::fromUtf8(m_text.constData() + m_lineStart[line], lineBytes(line));
}

qint64 CompactTextView::rowsOf(qsizetype line) const
{
    const qint64 chars = m_lineChars[line];
    // Rounds up, and gives an empty line one row: at 80 characters per row, 0 and 80 characters
    // take 1 row, 81 take 2.
    return std::max<qint64>(1, (chars + m_charsPerRow - 1) / m_charsPerRow);
}

qsizetype CompactTextView::lineOfRow(qint64 row) const
{
    const auto next = std::upper_bound(m_rowStart.cbegin(), m_rowStart.cend(), row);
    return std::max<qsizetype>(0, (next - m_rowStart.cbegin()) - 1);
}

qsizetype CompactTextView::byteOffset(Position pos) const
{
    const qsizetype start = m_lineStart[pos.line];
    // In an ASCII line the column is the byte offset. Otherwise the line is decoded and measured:
    // in "Жa", column 2 lies 3 bytes in.
    if (isAscii(pos.line))
        return start + pos.column;
    return start + utf8Length(lineText(pos.line), pos.column);
}

void CompactTextView::appendBroken(QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        // The piece before a break goes to the current line, then the break opens the next one. A
        // text ending in a break therefore leaves an empty last line, and "\r\n" counts as a
        // single break.
        appendPiece(text.sliced(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        startLine();
        from = i + 1;
    }
    appendPiece(text.sliced(from));
}

void CompactTextView::appendPiece(QStringView piece)
{
    if (piece.isEmpty())
        return;
    // Nearly everything shown is ASCII: copy it straight in, and hand only the rest to the codec.
    const qsizetype old = m_text.size();
    // Room is made as if the whole piece were ASCII. At the first other character the buffer is
    // cut back to what was copied and the rest is encoded: for "abЖ" it grows by 3, shrinks to 2,
    // then gains the 2 bytes of "Ж".
    m_text.resize(old + piece.size());
    char *out = m_text.data() + old;
    qsizetype i = 0;
    for (; i < piece.size(); ++i) {
        const char16_t u = piece[i].unicode();
        if (u >= 0x80)
            break;
        out[i] = char(u);
    }
    if (i < piece.size()) {
        m_text.resize(old + i);
        m_text.append(piece.sliced(i).toUtf8());
    }
    // Counts UTF-16 units, not bytes. The gap between the two is what makes isAscii() false for
    // the line, so both must be updated together.
    m_lineChars.last() += quint32(piece.size());
}

void CompactTextView::startLine()
{
    // Taken before the lists grow, while rowCount() still describes the line being closed. From
    // here on that line's length must not change, or the stored rows after it would be wrong.
    const qint64 nextRow = rowCount();
    m_text.append('\n');
    m_lineStart.append(m_text.size());
    m_lineChars.append(0);
    m_rowStart.append(nextRow);
}

void CompactTextView::updateTextFont()
{
    QFont textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font set in points reports no pixel size of its own, so QFontInfo supplies the resolved
    // one.
    textFont.setPixelSize(std::max(1, QFontInfo(font()).pixelSize()));
    // Some platforms answer with a proportional font; rows are counted in cells, so ask again.
    if (!hasEqualCells(textFont)) {
        textFont.setFamily(QStringLiteral("monospace"));
        textFont.setStyleHint(QFont::Monospace);
        textFont.setFixedPitch(true);
    }
    m_textFont = textFont;
    // Width and row height are divisors elsewhere, so both are kept at 1 or more.
    m_charWidth = std::max<qreal>(1, QFontMetricsF(textFont).horizontalAdvance(QLatin1Char('0')));
    const QFontMetrics metrics(textFont);
    m_rowHeight = std::max(1, metrics.lineSpacing());
    m_ascent = metrics.ascent();
}

void CompactTextView::relayout()
{
    const int usable = viewport()->width() - 2 * TextMargin;
    // At least one character per row, even in a viewport narrower than its margins, because
    // rowsOf() divides by this. A width of 806 with 8-pixel cells leaves 800 pixels, or 100
    // characters.
    const int charsPerRow = std::max(1, int(std::floor(usable / m_charWidth)));
    if (charsPerRow == m_charsPerRow) {
        // The rows are unchanged, but the height may not be, so the scroll range is still brought
        // up to date.
        updateScrollRange(isAtEnd());
        return;
    }
    const bool follow = isAtEnd();
    // Keep the first line on screen where it is; rows move, characters do not.
    const qint64 top = verticalScrollBar()->value();
    const qsizetype topLine = lineOfRow(top);
    // The offset of the top row inside its line, in characters. If the line starts at row 10 and
    // row 12 is on top at 80 per row, that is 160; at 40 per row the view returns to the line's
    // fourth row after its first.
    const qint64 topChars = (top - m_rowStart[topLine]) * m_charsPerRow;

    m_charsPerRow = charsPerRow;
    for (qsizetype line = 1; line < lineCount(); ++line)
        m_rowStart[line] = m_rowStart[line - 1] + rowsOf(line - 1);

    updateScrollRange(follow);
    if (!follow)
        verticalScrollBar()->setValue(
            int(std::min<qint64>(INT_MAX, m_rowStart[topLine] + topChars / m_charsPerRow)));
    viewport()->update();
}

int CompactTextView::visibleRows() const
{
    return std::max(1, (viewport()->height() - TextMargin) / m_rowHeight);
}

void CompactTextView::updateScrollRange(bool followEnd)
{
    QScrollBar *bar = verticalScrollBar();
    const int rows = visibleRows();
    // The maximum is the top row at which the last row is still in view: 100 rows with 30 visible
    // give 70. Text that fits gives 0, and the 64-bit row count is capped to what a scroll bar can
    // hold.
    bar->setRange(0, int(std::clamp<qint64>(rowCount() - rows, 0, INT_MAX)));
    bar->setPageStep(rows);
    if (followEnd)
        bar->setValue(bar->maximum());
}

bool CompactTextView::isAtEnd() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

CompactTextView::Position CompactTextView::positionAt(QPoint point) const
{
    const qint64 total = rowCount();
    const qint64 row =
        verticalScrollBar()->value() + qint64(std::floor(double(point.y() - TextMargin) / m_rowHeight));
    // Points above the text map to its start and points below it to its end, so a drag beyond
    // either still gives a valid position.
    if (row < 0)
        return Position();
    if (row >= total)
        return Position{lineCount() - 1, qsizetype(m_lineChars.last())};
    const qsizetype line = lineOfRow(row);
    const qsizetype rowStart = (row - m_rowStart[line]) * m_charsPerRow;
    // Rounds to the nearest gap between characters: 13 pixels into the text with 8-pixel cells
    // gives gap 2. The minimum below keeps a click right of a short line at that line's end.
    const int cell = std::clamp(int(std::lround((point.x() - TextMargin) / m_charWidth)), 0, m_charsPerRow);
    qsizetype column = std::min(rowStart + cell, qsizetype(m_lineChars[line]));
    if (!isAscii(line) && column > 0) {
        const QString text = lineText(line);
        // Steps back from the middle of a surrogate pair, so that a selection never cuts a
        // character in half.
        if (column < text.size() && text[column].isLowSurrogate() && text[column - 1].isHighSurrogate())
            --column;
    }
    return Position{line, column};
}

void CompactTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(m_textFont);
    const QPalette &pal = palette();
    const QColor textColor = pal.color(QPalette::Text);
    const QColor selectedColor = pal.color(QPalette::HighlightedText);
    const QColor highlight = pal.color(QPalette::Highlight);

    const Position selFrom = std::min(m_anchor, m_cursor);
    const Position selTo = std::max(m_anchor, m_cursor);
    const bool selection = hasSelection();

    const qint64 top = verticalScrollBar()->value();
    const qint64 total = rowCount();
    const int rowsOnScreen = viewport()->height() / m_rowHeight + 1;
    qsizetype line = lineOfRow(top);
    QString decoded;
    qsizetype decodedLine = -1;

    for (int r = 0; r < rowsOnScreen && top + r < total; ++r) {
        const qint64 row = top + r;
        // Rows are visited in order, so the line only moves forward and one binary search per
        // repaint is enough.
        while (line + 1 < lineCount() && m_rowStart[line + 1] <= row)
            ++line;
        const qsizetype chars = m_lineChars[line];
        // The row shows columns col0 up to, but not including, col1. The second row of a
        // 100-character line at 80 per row covers 80 to 100.
        const qsizetype col0 = (row - m_rowStart[line]) * m_charsPerRow;
        const qsizetype col1 = std::min<qsizetype>(chars, col0 + m_charsPerRow);
        QString rowText;
        if (isAscii(line)) {
            // ASCII bytes equal columns, so just this row is read from the buffer, however long
            // the line is.
            rowText = QString::fromLatin1(m_text.constData() + m_lineStart[line] + col0, col1 - col0);
        } else {
            // A line outside ASCII is decoded once and reused for all its rows on screen.
            if (decodedLine != line) {
                decoded = lineText(line);
                decodedLine = line;
            }
            rowText = decoded.mid(col0, col1 - col0);
        }

        const int y = TextMargin + r * m_rowHeight;
        const auto xOf = [&](qsizetype column) { return TextMargin + (column - col0) * m_charWidth; };
        qsizetype s0 = col1;
        qsizetype s1 = col1;
        bool breakSelected = false;
        if (selection && line >= selFrom.line && line <= selTo.line) {
            // Clamping the selection to the row leaves three runs: before, inside and after it. If
            // it starts at column 90 and ends on a later line, the row 80 to 100 gets s0 = 90 and
            // s1 = 100; an unselected row has both at col1, so all of it is drawn in the plain
            // colour.
            s0 = line == selFrom.line ? std::clamp(selFrom.column, col0, col1) : col0;
            s1 = line == selTo.line ? std::clamp(selTo.column, col0, col1) : col1;
            // A selected line break shows as one cell after the line's last row.
            breakSelected = line < selTo.line && col1 == chars && row == m_rowStart[line] + rowsOf(line) - 1;
        }
        if (s1 > s0 || breakSelected) {
            const qreal right = xOf(s1) + (breakSelected ? m_charWidth : 0);
            painter.fillRect(QRectF(xOf(s0), y, right - xOf(s0), m_rowHeight), highlight);
        }
        const int baseline = y + m_ascent;
        const auto draw = [&](qsizetype from, qsizetype to, const QColor &color) {
            if (to <= from)
                return;
            painter.setPen(color);
            painter.drawText(QPointF(xOf(from), baseline), rowText.mid(from - col0, to - from));
        };
        draw(col0, s0, textColor);
        draw(s0, s1, selectedColor);
        draw(s1, col1, textColor);
    }
}

void CompactTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CompactTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateTextFont();
        relayout();
        // relayout() returns without repainting when the same number of characters still fits, yet
        // the glyphs have changed.
        viewport()->update();
    }
}

void CompactTextView::scrollContentsBy(int, int)
{
    // The painter works out every row from the scroll bar's value, so the distances are ignored
    // and the whole viewport is redrawn.
    viewport()->update();
}

void CompactTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Position pos = positionAt(event->position().toPoint());
    // With Shift the old anchor stays, so the click extends the selection; a plain click puts both
    // ends in one place, which clears it.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = pos;
    m_cursor = pos;
    m_selecting = true;
    viewport()->update();
}

void CompactTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls, so a selection can run beyond the screen.
    QScrollBar *bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Read after the scrolling above, so the cursor lands on the row now under the pointer. Each
    // move event scrolls by one row at most.
    m_cursor = positionAt(point);
    viewport()->update();
}

void CompactTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_cursor = positionAt(event->position().toPoint());
    m_selecting = false;
    viewport()->update();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms with a separate mouse selection, such as X11, get the text for a middle-click
    // paste; the ordinary clipboard is left as it was.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void CompactTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called and m_selecting stays false, so the release that follows a
    // double click does not alter the selection.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}

void CompactTextView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else if (event == QKeySequence::MoveToStartOfDocument)
        bar->setValue(bar->minimum());
    else if (event == QKeySequence::MoveToEndOfDocument)
        bar->setValue(bar->maximum());
    else
        QAbstractScrollArea::keyPressEvent(event);
}

bool CompactTextView::event(QEvent *event)
{
    // Our own copy and select-all win over any window shortcut bound to the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes Qt send the key on as an ordinary press, which
            // keyPressEvent() then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CompactTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(this);
    // Each request builds a new menu, so it must delete itself on closing or they would pile up as
    // children of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
