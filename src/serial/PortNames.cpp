/*
 * Builds the list of port names to offer, turns a chosen or typed name into a device path, and
 * tells which devices must not be opened as a port. The path from `devicePath` is what
 * `refusalReason` expects. That check goes by device number and not by name, comparing it with
 * fixed console numbers and with the terminal that `controllingTerminal` reads from /proc.
 */
#include "PortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString OwnTerminalReason = QStringLiteral("это управляющий терминал программы");
const QString ConsoleReason = QStringLiteral("это консоль системы, а не порт");

constexpr unsigned VirtualConsoleMajor = 4; // tty0..tty63; ttyS* share the major from minor 64
constexpr unsigned VirtualConsoleLastMinor = 63;
constexpr unsigned TtyAuxMajor = 5; // 5:0 /dev/tty, 5:1 /dev/console
constexpr unsigned VcsMajor = 7;    // /dev/vcs*, character devices only

// ttyUSB2 before ttyUSB10.
void sortNaturally(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter first, then by text. The paths compared share one folder, so only the names
        // decide; names of unequal length are not in alphabetical order.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

QStringList entries(const QString &folder, const QStringList &filters)
{
    QStringList paths;
    const QDir dir(folder);
    // Device nodes are not regular files, so QDir lists them only with the System flag. A missing
    // folder simply gives no entries.
    for (const QString &name : dir.entryList(filters, QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        paths << dir.filePath(name);
    sortNaturally(paths);
    return paths;
}

} // namespace

QStringList PortNames::list(const QStringList &extraPaths)
{
    QStringList names;
    for (int n = 1; n <= ComPortCount; ++n)
        names << QStringLiteral("COM%1").arg(n);
    names << presentDevices();
    for (const QString &path : extraPaths) {
        // Drops an extra path that was found as a device, and one given twice.
        if (!names.contains(path))
            names << path;
    }
    return names;
}

QStringList PortNames::presentDevices(const QString &devRoot)
{
    QStringList paths = entries(devRoot, {QStringLiteral("ttyUSB*")});
    paths << entries(devRoot, {QStringLiteral("ttyACM*")});
    // A Raspberry Pi's own UART, and Bluetooth serial links bound with rfcomm.
    paths << entries(devRoot, {QStringLiteral("ttyAMA*")});
    paths << entries(devRoot, {QStringLiteral("rfcomm*")});
    // These links name adapters already listed above, but by identity, so the name holds when the
    // ttyUSB number changes.
    paths << entries(devRoot + QStringLiteral("/serial/by-id"), {QStringLiteral("*")});
    return paths;
}

QString PortNames::devicePath(const QString &name, const QString &currentFolder)
{
    // No leading zero is accepted: "COM0" and "COM01" do not match and end up under /dev as they
    // stand.
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (name.isEmpty())
        return name;
    const QRegularExpressionMatch com = comName.match(name);
    if (com.hasMatch()) {
        bool ok = false;
        const int n = com.captured(1).toInt(&ok);
        // A number too large for int also falls through to the /dev/ rule. COM1 gives /dev/ttyS0.
        if (ok)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    if (name.startsWith(QLatin1Char('/')))
        return name;
    if (isLocalPath(name, currentFolder))
        return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(name));
    return QStringLiteral("/dev/") + name;
}

// "./x" and "../x" always; "dir/x" when dir is in the current folder, so
// that "pts/3" still means /dev/pts/3 wherever the program is started.
bool PortNames::isLocalPath(const QString &name, const QString &currentFolder)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    if (name.startsWith(QLatin1String("./")) || name.startsWith(QLatin1String("../")))
        return true;
    return QFileInfo(QDir(currentFolder).absoluteFilePath(name.left(slash))).isDir();
}

QString PortNames::refusalReason(const QString &devicePath)
{
    struct stat st = {};
    // What cannot be looked at is left to the open, which reports its own error.
    if (devicePath.isEmpty() || ::stat(QFile::encodeName(devicePath).constData(), &st) != 0 ||
        !S_ISCHR(st.st_mode))
        return {};
    // stat follows links, so a link to a console is judged by the device it leads to.
    return refusalReason(st.st_rdev, controllingTerminal());
}

QString PortNames::refusalReason(dev_t device, std::optional<dev_t> controllingTerminal)
{
    const unsigned major = ::major(device);
    const unsigned minor = ::minor(device);
    // An empty optional equals no device, so without a controlling terminal only /dev/tty is
    // refused here. Tested before the consoles, so a program started on tty1 gets the reason about
    // its own terminal.
    if ((major == TtyAuxMajor && minor == 0) || device == controllingTerminal)
        return OwnTerminalReason;
    // tty63 is refused, while ttyS0, minor 64 of the same major, passes.
    if ((major == VirtualConsoleMajor && minor <= VirtualConsoleLastMinor) ||
        (major == TtyAuxMajor && minor == 1) || major == VcsMajor)
        return ConsoleReason;
    return {};
}

std::optional<dev_t> PortNames::controllingTerminal()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses; the fields follow the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // state ppid pgrp session tty_nr
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    bool ok = false;
    const qint64 ttyNr = fields.at(4).toLongLong(&ok);
    // Zero means the process has no controlling terminal.
    if (!ok || ttyNr == 0)
        return std::nullopt;
    // The major is in bits 8 to 19, the minor in bits 0 to 7 and 20 to 31. For 34819 (0x8803) that
    // gives major 136, minor 3, which is /dev/pts/3. makedev then packs them so that they compare
    // with st_rdev.
    const unsigned major = (ttyNr >> 8) & 0xfff;
    const unsigned minor = (ttyNr & 0xff) | ((ttyNr >> 12) & 0xfff00);
    return makedev(major, minor);
}
