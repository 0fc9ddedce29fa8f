/*
 * Appends text at the document's end in blocks of at most MaxBlockLength characters, marking each
 * block it opens with ContinuesLine. Copying and logicalText both go through joinedText, which
 * reads that mark to leave out the breaks made here while keeping other ones as newlines.
 */
#include "StreamMemo.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// A block whose state is ContinuesLine carries on the line of the block before it.
constexpr int ContinuesLine = 1;
} // namespace

StreamMemo::StreamMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // An undo history of hours of stream would only eat memory.
    setUndoRedoEnabled(false);
}

void StreamMemo::appendToLastLine(const QString &text)
{
    if (text.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Must be read before the insertion raises the maximum, so that a view scrolled up stays where
    // it is.
    const bool following = bar->value() == bar->maximum();

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    qsizetype done = 0;
    while (done < text.size()) {
        // length() counts the block separator too, hence the + 1: 2990 characters give length 2991
        // and room for 10.
        const qsizetype room = MaxBlockLength - cursor.block().length() + 1;
        if (room <= 0) {
            cursor.insertBlock();
            cursor.block().setUserState(ContinuesLine);
            continue;
        }
        qsizetype take = qMin(room, text.size() - done);
        // Break before a space where possible, so a byte's digits stay together.
        if (done + take < text.size()) {
            // A space right at the limit counts, and starts the next block; one at done is
            // refused, since take would become 0 and the loop never advance.
            const qsizetype space = text.lastIndexOf(QLatin1Char(' '), done + take);
            if (space > done)
                take = space - done;
        }
        cursor.insertText(text.mid(done, take));
        done += take;
        if (done < text.size()) {
            cursor.insertBlock();
            cursor.block().setUserState(ContinuesLine);
        }
    }
    cursor.endEditBlock();

    if (following)
        bar->setValue(bar->maximum());
}

QString StreamMemo::logicalText() const
{
    return joinedText(0, document()->characterCount() - 1);
}

QMimeData *StreamMemo::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *mime = new QMimeData;
    mime->setText(joinedText(selection.selectionStart(), selection.selectionEnd()));
    return mime;
}

QString StreamMemo::joinedText(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // A break belongs to the range only when the block starts after from.
        if (block.position() > from)
            text += block.userState() == ContinuesLine ? QString() : QStringLiteral("\n");
        const int start = qMax(from - block.position(), 0);
        const int end = qMin(to - block.position(), block.length() - 1);
        text += block.text().mid(start, end - start);
    }
    return text;
}
