#include "TemplateEditor.h"

#include "ControlTrim.h"

QString TemplateEditor::toggleEntry(const QString &memoText, const QString &tag, bool ticked)
{
    const QString entry = tag + QLatin1Char(';');
    QString text = memoText;
    // replace() collects every match before changing the text, so pieces that
    // meet after a removal are not matched again.
    text.replace(entry, QString(), Qt::CaseInsensitive);
    text = ControlTrim::trimmed(text);
    if (ticked)
        text += entry;
    return text;
}
