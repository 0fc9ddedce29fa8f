#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QStringView>

class QMenu;

// A read-only view of a text that grows for hours (the log, the packet dump,
// the raw stream). The text is kept as one UTF-8 buffer with a few integers
// per line, and only the rows on screen are ever laid out: a QPlainTextEdit
// spends hundreds of bytes per line and re-lays out its last block on every
// append. A monospace font lets rows be counted from character counts alone.
class CompactTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Space between the viewport's edges and the text.
    static constexpr int TextMargin = 3;

    explicit CompactTextView(QWidget *parent = nullptr);

    // Each entry becomes a new last line; inner "\r\n", "\n" or "\r" break it further.
    void appendLines(const QStringList &lines);
    // Adds text to the end of the last line, without a break (a break inside
    // the text still starts a new line).
    void appendToLastLine(QStringView text);
    void setPlainText(const QString &text);
    void clear();

    QString toPlainText() const;
    // An empty view holds one empty line.
    qsizetype lineCount() const { return m_lineStart.size(); }
    // Screen rows of the whole text at the current width.
    qint64 rowCount() const;
    int charsPerRow() const { return m_charsPerRow; }
    // The monospace font the text is drawn in, at the widget font's pixel size.
    QFont textFont() const { return m_textFont; }

    QString selectedText() const;
    bool hasSelection() const { return m_anchor != m_cursor; }
    void selectAll();
    void copy();

    QMenu *createStandardContextMenu(QWidget *parent = nullptr);

signals:
    void doubleClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A place between two characters: the line and the UTF-16 column in it.
    struct Position
    {
        qsizetype line = 0;
        qsizetype column = 0;
        friend bool operator==(const Position &, const Position &) = default;
        friend auto operator<=>(const Position &, const Position &) = default;
    };

    qsizetype lineEnd(qsizetype line) const;
    qsizetype lineBytes(qsizetype line) const { return lineEnd(line) - m_lineStart[line]; }
    bool isAscii(qsizetype line) const { return qsizetype(m_lineChars[line]) == lineBytes(line); }
    QString lineText(qsizetype line) const;
    qint64 rowsOf(qsizetype line) const;
    qsizetype lineOfRow(qint64 row) const;
    qsizetype byteOffset(Position pos) const;

    // Appends text to the last line; every inner break starts a new line.
    void appendBroken(QStringView text);
    void appendPiece(QStringView piece);
    void startLine();
    bool isEmptyText() const { return m_text.isEmpty() && m_lineStart.size() == 1; }

    void updateTextFont();
    void relayout();
    int visibleRows() const;
    void updateScrollRange(bool followEnd);
    bool isAtEnd() const;
    Position positionAt(QPoint point) const;

    QByteArray m_text;
    QList<qsizetype> m_lineStart{0};
    // Characters (UTF-16 units) per line: equal to the byte length only for pure ASCII.
    QList<quint32> m_lineChars{0};
    // The first screen row of each line; the last line's own count is never stored,
    // so a growing last line costs nothing here.
    QList<qint64> m_rowStart{0};

    QFont m_textFont;
    qreal m_charWidth = 1;
    int m_rowHeight = 1;
    int m_ascent = 0;
    int m_charsPerRow = 1;

    Position m_anchor;
    Position m_cursor;
    bool m_selecting = false;
};
