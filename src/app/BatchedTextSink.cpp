/*
 * Gathers text in two buffers, whole lines and running text, and hands each to its memo in a
 * single append when flushed; an empty buffer leaves the memo untouched.
 */
#include "BatchedTextSink.h"

#include "StreamMemo.h"

#include <QPlainTextEdit>

void BatchedTextSink::clear()
{
    m_lines.clear();
    m_text.clear();
}

void BatchedTextSink::flushLinesInto(QPlainTextEdit &memo)
{
    if (m_lines.isEmpty())
        return;
    memo.appendPlainText(m_lines.join(QLatin1Char('\n')));
    m_lines.clear();
}

void BatchedTextSink::flushTextInto(StreamMemo &memo)
{
    if (m_text.isEmpty())
        return;
    memo.appendToLastLine(m_text);
    m_text.clear();
}
