#pragma once

#include <QString>

// The fifteen template check boxes share one operation: each moves its tag
// entry (the tag followed by ";") into or out of the template memo's text.
class TemplateEditor
{
public:
    // The memo's new text after a box was toggled to `ticked`. Every
    // occurrence of the entry is removed, ignoring case, in one left-to-right
    // pass (an occurrence formed by the removal itself stays); the result is
    // trimmed of spaces and control characters at both ends; a ticked entry is
    // then appended directly after the last character.
    //
    // `memoText` is the memo's text as QPlainTextEdit gives it, lines split by
    // "\n"; inner line breaks are kept as they come.
    static QString toggleEntry(const QString &memoText, const QString &tag, bool ticked);
};
