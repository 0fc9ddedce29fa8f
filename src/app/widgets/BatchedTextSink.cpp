/*
 * Moves the gathered lines and text into the view, each batch emptied once handed over so that
 * nothing is shown twice.
 */
#include "app/widgets/BatchedTextSink.h"

#include "app/widgets/CompactTextView.h"

void BatchedTextSink::clear()
{
    m_lines.clear();
    m_text.clear();
}

void BatchedTextSink::flushLinesInto(CompactTextView &view)
{
    if (m_lines.isEmpty())
        return;
    view.appendLines(m_lines);
    m_lines.clear();
}

void BatchedTextSink::flushTextInto(CompactTextView &view)
{
    if (m_text.isEmpty())
        return;
    view.appendToLastLine(m_text);
    m_text.clear();
}
