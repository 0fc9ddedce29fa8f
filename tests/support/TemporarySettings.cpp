#include "TemporarySettings.h"

#include <QSettings>

TemporarySettings::TemporarySettings()
    : m_file(m_dir.filePath(QStringLiteral("dtelemetry.conf"))), m_settings(m_file)
{
}

// A second QSettings on the same file: within one process, what it writes
// the AppSettings reads at once.
void TemporarySettings::store(const QString &key, const QVariant &value)
{
    QSettings(m_file, QSettings::IniFormat).setValue(key, value);
}

QVariant TemporarySettings::stored(const QString &key) const
{
    return QSettings(m_file, QSettings::IniFormat).value(key);
}

bool TemporarySettings::contains(const QString &key) const
{
    return QSettings(m_file, QSettings::IniFormat).contains(key);
}

void TemporarySettings::clear()
{
    QSettings(m_file, QSettings::IniFormat).clear();
}
