#pragma once

#include <QString>

// A template kept in a text file, read as the window's template editor would
// hold it after a paste and handed over as the window hands it to the core.
class TemplateFile
{
public:
    // False with a message naming the file.
    static bool read(const QString &path, QString *templateText, QString *error);
};
