#include "SilentView.h"

void SilentView::AddLogLine(const QString &text)
{
    // The decoder's own wording of its two complaints.
    if (!text.startsWith(QLatin1String("ERR ON READING")) &&
        !text.startsWith(QStringLiteral("Пакет данных имеет неверный формат")))
        return;
    if (++m_streamErrors <= KeptErrors)
        m_firstErrors << text;
}
