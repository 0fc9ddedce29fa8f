/*
 * Finds out why a port does not open and puts it into Russian words for the user. openFailure()
 * tries the port itself; if it is busy, lockHolder() looks for a living owner in the lock files,
 * and openedBy() searches the open descriptors under /proc when that names no one. text() turns
 * the error code and any holder into the message. An empty result from openFailure() means there
 * is nothing to report.
 */
#include "app/ports/PortTrouble.h"

#include "base/RussianSystemMessage.h"
#include "serial/NetworkAddress.h"
#include "serial/PortNames.h"
#include "serial/SerialPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>

namespace {

// An unreadable file gives an empty string, which the callers treat like a missing one. Trimming
// removes the line end and any spaces that pad a PID.
QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine(256)).trimmed();
}

// Lock files name the device without "/dev/"; a slash of a deeper node
// ("pts/3") becomes an underscore.
QStringList lockNames(const QString &devicePath)
{
    QString relative = devicePath;
    if (relative.startsWith(QLatin1String("/dev/")))
        relative = relative.mid(5);
    // "/dev/pts/3" gives "LCK..pts_3" and then "LCK..3"; for "/dev/ttyUSB0" both forms are equal
    // and one name is returned.
    QStringList names{QStringLiteral("LCK..") + QString(relative).replace(u'/', u'_')};
    const QString base = QStringLiteral("LCK..") + relative.section(u'/', -1);
    if (!names.contains(base))
        names << base;
    return names;
}

} // namespace

QStringList PortTrouble::defaultLockFolders()
{
    return {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
}

PortTrouble::PortTrouble(QStringList lockFolders) : m_lockFolders(std::move(lockFolders)) {}

QString PortTrouble::openFailure(const QString &portName) const
{
    // A network bridge's failure is named in the log; no device is missing.
    if (NetworkAddress::isNetworkName(portName))
        return {};
    const QString path = PortNames::devicePath(portName);
    // The console and the program's own terminal are refused with a reason of their own.
    const QString refusal = PortNames::refusalReason(path);
    if (!refusal.isEmpty())
        return refusal;
    SerialPort port;
    // This really opens the device, and a success is closed at once so that the check does not
    // keep the port.
    if (port.open(portName)) {
        port.close();
        return {};
    }
    // Only a busy port can have a holder worth searching for; other codes go straight to their
    // text.
    if (port.error() != EBUSY)
        return text(port.error());
    const QString holder = lockHolder(path);
    // The lock files are asked first because they take a few reads, while openedBy() may go
    // through every process.
    return text(EBUSY, holder.isEmpty() ? openedBy(path) : holder);
}

QString PortTrouble::text(int errorCode, const QString &holder)
{
    switch (errorCode) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("Устройство не найдено: адаптер подключён?");
    case EBUSY:
        return holder.isEmpty() ? QStringLiteral("Порт занят другой программой")
                                : QStringLiteral("Порт занят другой программой: ") + holder;
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет прав на порт: добавьте пользователя в группу dialout "
                              "(sudo adduser $USER dialout) и войдите снова");
    default:
        return QStringLiteral("Порт не открывается: ") + RussianSystemMessage::text(errorCode);
    }
}

QString PortTrouble::lockHolder(const QString &devicePath) const
{
    for (const QString &folder : m_lockFolders) {
        for (const QString &name : lockNames(devicePath)) {
            bool isNumber = false;
            const qint64 pid = firstLine(QDir(folder).filePath(name)).toLongLong(&isNumber);
            // An empty or missing file fails the number test, and zero or a negative value is no
            // process, so the next name is tried.
            if (!isNumber || pid <= 0)
                continue;
            // A lock left by a program that has gone names no one.
            const QString program = firstLine(QStringLiteral("/proc/%1/comm").arg(pid));
            // The first living owner ends the search: a lock holding 1234, whose process is called
            // "reader", gives "reader (PID 1234)".
            if (!program.isEmpty())
                return QStringLiteral("%1 (PID %2)").arg(program).arg(pid);
        }
    }
    return {};
}

QString PortTrouble::openedBy(const QString &devicePath)
{
    // Descriptor links show the real device path, so a symbolic link to the port has to be
    // resolved before comparing. A path that does not exist gives an empty string.
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        // /proc also has entries that are not processes, and this program's own descriptors must
        // not name it as the other holder.
        if (!isNumber || pid == self)
            continue;
        // Another user's descriptors cannot be read; that holder stays unnamed.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // The System filter lets links to device nodes through; without it the port's descriptor
        // would not be listed.
        for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != device)
                continue;
            const QString program = firstLine(QStringLiteral("/proc/%1/comm").arg(pid));
            // The process may end before its name is read. The empty result then leads to the busy
            // message without a holder.
            return program.isEmpty() ? QString() : QStringLiteral("%1 (PID %2)").arg(program).arg(pid);
        }
    }
    return {};
}

QString PortTrouble::silentPortText()
{
    return QStringLiteral("Порт открыт, данных нет");
}
