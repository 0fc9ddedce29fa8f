/*
 * Loads alarm thresholds from an ini file, checking the path before QSettings sees it. Settings
 * and warning are reset first, so an empty path returns plain defaults; the error text is written
 * only when the result is false.
 */
#include "AlarmSettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool AlarmSettingsFile::read(const QString &path, AlarmSettings *settings, QString *warning, QString *error)
{
    *settings = AlarmSettings();
    warning->clear();
    if (path.isEmpty())
        return true;
    const QString named = QStringLiteral("файл настроек тревог ") + path;
    if (QFileInfo(path).isDir()) {
        *error = named + QStringLiteral(" — это каталог");
        return false;
    }
    // QSettings takes a missing file for an empty one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("не удалось открыть ") + named + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Opening was only a test of access; QSettings reads the file by its path.
    file.close();
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = named + QStringLiteral(": не разбирается как ini-файл");
        return false;
    }
    // Unreadable keys are gathered into one warning and do not fail the call.
    QStringList problems;
    *settings = AlarmSettings::load(ini, &problems);
    if (!problems.isEmpty())
        *warning = QStringLiteral("настройки тревог не прочитались (") + problems.join(QStringLiteral(", ")) +
                   QStringLiteral("), взяты значения по умолчанию");
    return true;
}
