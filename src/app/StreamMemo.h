#pragma once

#include <QPlainTextEdit>

// The raw stream view: one logical line that grows by a few characters per
// received byte for hours. A single ever-growing text block would be laid out
// anew on every append, so the line is kept in blocks of bounded length that
// are joined again when text is copied.
class StreamMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaxBlockLength = 3000;

    explicit StreamMemo(QWidget *parent = nullptr);

    // Appends text to the end of the last line, as one edit.
    void appendToLastLine(const QString &text);
    // The text as the user sees it, without the block breaks of the stream line.
    QString logicalText() const;

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString joinedText(int from, int to) const;
};
