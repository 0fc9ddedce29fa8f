#include "AlarmJournal.h"

#include "AlarmCatalog.h"

#include <QDir>
#include <QFileInfo>

QString AlarmJournal::line(const AlarmEvent &event, const QTime &at)
{
    QString text = at.toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + AlarmCatalog::caption(event.id);
    if (event.id == AlarmId::TelemetryBack)
        return text;
    if (event.id == AlarmId::FlightModeChange)
        return text + QStringLiteral(": ") + event.valueText;
    text += event.kind == AlarmEvent::Kind::Cleared ? QStringLiteral(": снята") : QStringLiteral(": тревога");
    if (!event.valueText.isEmpty())
        text += QStringLiteral(", ") + event.valueText;
    return text;
}

QString AlarmJournal::fileNameBeside(const QString &captureFileName)
{
    const QFileInfo info(captureFileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".alarms.txt"));
}

bool AlarmJournal::setFileName(const QString &fileName, QString *error)
{
    if (fileName == m_fileName && (fileName.isEmpty() || m_file.isOpen()))
        return true;
    m_file.close();
    m_fileName = fileName;
    if (fileName.isEmpty())
        return true;
    m_file.setFileName(fileName);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return true;
    if (error)
        *error = QStringLiteral("журнал тревог не открыть: ") + fileName + QStringLiteral(": ") +
                 m_file.errorString();
    return false;
}

// A line at a time reaches the disk: a crash loses no alarm already written.
bool AlarmJournal::append(const QString &line, QString *error)
{
    if (!m_file.isOpen())
        return true;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (m_file.write(bytes) == bytes.size() && m_file.flush())
        return true;
    if (error)
        *error = QStringLiteral("журнал тревог не записать: ") + m_fileName + QStringLiteral(": ") +
                 m_file.errorString();
    return false;
}
