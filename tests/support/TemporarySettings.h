#pragma once

#include "settings/AppSettings.h"

#include <QTemporaryDir>

// The program's settings in a file of a test's own, gone with it: never the
// user's. Another AppSettings on fileName() is the program's next start.
class TemporarySettings
{
public:
    TemporarySettings();

    bool isValid() const { return m_dir.isValid(); }
    QString fileName() const { return m_file; }
    AppSettings &settings() { return m_settings; }
    // Puts a value in the file as a hand edit or a damaged file would.
    void store(const QString &key, const QVariant &value);
    QVariant stored(const QString &key) const;
    bool contains(const QString &key) const;
    // Empties the file, for the next test function.
    void clear();

private:
    QTemporaryDir m_dir;
    QString m_file;
    AppSettings m_settings;
};
