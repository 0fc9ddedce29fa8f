#include "TemplateEditor.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Only codes up to 32 count: QString::trimmed() would also eat other Unicode
// spaces and keep control characters such as 0x01.
QString trimmedControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QString TemplateEditor::toggleEntry(const QString &memoText, const QString &tag, bool ticked)
{
    const QString entry = tag + QLatin1Char(';');
    QString text = memoText;
    // replace() collects every match before changing the text, so pieces that
    // meet after a removal are not matched again.
    text.replace(entry, QString(), Qt::CaseInsensitive);
    text = trimmedControls(text);
    if (ticked)
        text += entry;
    return text;
}
