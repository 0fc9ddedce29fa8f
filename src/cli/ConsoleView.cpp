/*
 * Gives each log line one of three fates: the current record line and notes about single frames
 * are dropped, a stream error only raises the counter, and what is left goes out through
 * CliMessage.
 */
#include "ConsoleView.h"

#include "CliMessage.h"

#include <cstdio>

void ConsoleView::AddLogLine(const QString &text)
{
    // Calling an unset std::function would throw, so it is tested first.
    if (m_recordLine && text == m_recordLine())
        return;
    if (isStreamError(text)) {
        ++m_streamErrors;
        return;
    }
    if (isFrameNote(text))
        return;
    CliMessage::line(text);
}

// The decoder's wording; lines about single frames can come many times a second.
bool ConsoleView::isFrameNote(const QString &text)
{
    return text.startsWith(QStringLiteral("получена последовательность")) ||
           text.startsWith(QStringLiteral("получено более 1 байта"));
}

bool ConsoleView::isStreamError(const QString &text)
{
    return text.startsWith(QStringLiteral("Пакет данных имеет неверный формат")) ||
           text.startsWith(QLatin1String("ERR ON READING"));
}
