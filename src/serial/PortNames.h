#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// The names offered in cmbComPort and how a typed name becomes a device path.
class PortNames
{
public:
    static constexpr int ComPortCount = 15;

    // "COM1".."COM15", then the serial devices present, then extraPaths.
    static QStringList list(const QStringList &extraPaths = {});
    // USB adapters, board UARTs (ttyAMA), Bluetooth serial links (rfcomm)
    // and the adapters' stable by-id names found under devRoot.
    static QStringList presentDevices(const QString &devRoot = QStringLiteral("/dev"));

    // "COMn" -> /dev/ttyS(n-1), an absolute path -> itself, a bare name ->
    // /dev/<name>. A name with a slash is a file under `currentFolder`
    // when it starts with ./ or ../ or its folder is there, and under /dev
    // otherwise ("pts/3"). An empty name stays empty so that its open fails.
    static QString devicePath(const QString &name, const QString &currentFolder = QDir::currentPath());
    static bool isLocalPath(const QString &name, const QString &currentFolder);

    // Empty when the device may be opened; otherwise why it never is.
    static QString refusalReason(const QString &devicePath);
    static QString refusalReason(dev_t device, std::optional<dev_t> controllingTerminal);
    static std::optional<dev_t> controllingTerminal();
};
