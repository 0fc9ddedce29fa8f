#pragma once

#include <QString>
#include <QStringList>

// What keeps a port from giving data, in words that say what to do: the
// adapter missing, another program holding the port, no permission, or an
// open port that stays silent.
class PortTrouble
{
public:
    // Where serial programs leave their LCK..<device> files.
    static QStringList defaultLockFolders();

    explicit PortTrouble(QStringList lockFolders = defaultLockFolders());

    // Why the port does not open now; empty when it does, or when it is a
    // network bridge rather than a device.
    QString openFailure(const QString &portName) const;
    // `holder` names the program a busy port is held by, if known.
    static QString text(int errorCode, const QString &holder = {});
    // The program whose lock file names the device, if it still runs.
    QString lockHolder(const QString &devicePath) const;
    // Another program that has the device open (as fuser finds it), for
    // holders that lock with flock and leave no lock file.
    static QString openedBy(const QString &devicePath);

    static QString silentPortText();

private:
    QStringList m_lockFolders;
};
