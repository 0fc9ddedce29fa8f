#pragma once

#include <QString>
#include <QStringList>

class CompactTextView;

// Collects what the decoder writes to the memos between two repaints and
// hands it to the widget in one edit: a memo laid out once per batch keeps up
// with a saturated link, one laid out per line does not.
class BatchedTextSink
{
public:
    void appendLine(const QString &line) { m_lines.append(line); }
    void appendText(QLatin1StringView text) { m_text.append(text); }
    bool isEmpty() const { return m_lines.isEmpty() && m_text.isEmpty(); }
    void clear();

    void flushLinesInto(CompactTextView &view);
    void flushTextInto(CompactTextView &view);

private:
    QStringList m_lines;
    QString m_text;
};
