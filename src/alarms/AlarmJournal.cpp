/*
 * Turns alarm events into text lines and appends lines to a file named after a capture.
 * setFileName() opens the file and append() then writes to its descriptor; while no file is open,
 * append() writes nothing and still reports success.
 */
#include "AlarmJournal.h"

#include "AlarmCatalog.h"
#include "base/SystemFile.h"

#include <QDir>
#include <QFileInfo>

QString AlarmJournal::line(const AlarmEvent &event, const QTime &at)
{
    QString text = at.toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + AlarmCatalog::caption(event.id);
    // These two ids return before the kind is looked at: one is its caption alone, the other its
    // caption and value, never marked raised or cleared.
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
    // Only the last suffix goes: "a.b.bin" gives "a.b.alarms.txt" in the same directory.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".alarms.txt"));
}

bool AlarmJournal::setFileName(const QString &fileName, QString *error)
{
    // The name is stored before the open, so after a failure the same name gets past this check
    // and is tried again.
    if (fileName == m_fileName && (fileName.isEmpty() || m_file.isOpen()))
        return true;
    m_file.close();
    m_fileName = fileName;
    if (fileName.isEmpty())
        return true;
    m_file.setFileName(fileName);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return true;
    if (error)
        *error = QStringLiteral("журнал тревог не открыть: ") + fileName + QStringLiteral(": ") +
                 m_file.errorString();
    return false;
}

// A line at a time reaches the disk: a crash loses no alarm already written.
// Straight to the descriptor, so that a short write names the system's reason.
bool AlarmJournal::append(const QString &line, QString *error)
{
    if (!m_file.isOpen())
        return true;
    QString reason;
    if (SystemFile::writeAll(m_file.handle(), line.toUtf8() + '\n', &reason))
        return true;
    if (error)
        *error = QStringLiteral("журнал тревог не записать: ") + m_fileName + QStringLiteral(": ") + reason;
    return false;
}
