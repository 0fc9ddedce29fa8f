#pragma once

#include <QString>

// The template a fresh window starts with, for every program that fills one
// without the window.
class DefaultTemplate
{
public:
    // As the template editor shows it, lines ending in "\n".
    static QString editorText();
    // As the core is given it: the editor's lines separated by CR LF.
    static QString outputText();
    // The editor's text as the core takes it.
    static QString toOutputText(const QString &editorText);
};
