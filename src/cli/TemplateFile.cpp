/*
 * Loads a template from disk and normalises its line ends and spaces; templateText is written only
 * on success and error only on failure.
 */
#include "TemplateFile.h"

#include "core/DefaultTemplate.h"

#include <QFile>
#include <QFileInfo>

bool TemplateFile::read(const QString &path, QString *templateText, QString *error)
{
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("файл шаблона ") + path + QStringLiteral(" — это каталог");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("не удалось открыть файл шаблона ") + path + QStringLiteral(": ") +
                 file.errorString();
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // The editor keeps paragraphs, whatever line ends the file had, and shows
    // no-break spaces as plain ones.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Must follow the CR LF pass: run first, it would turn "a\r\nb" into "a\n\nb", one line end
    // becoming two.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    *templateText = DefaultTemplate::toOutputText(text);
    return true;
}
