/*
 * Checks how a typed port name becomes a device path, which devices are refused as a port, and
 * which ones are offered for choice. Names and device numbers are tested from tables. Where files
 * or terminals are needed, the tests make a temporary folder, a pty or a child process, so they do
 * not depend on the adapters plugged into the machine. The refusal is tested by device number, by
 * path and through SerialPort::open(), which has to report the same text.
 */
#include "PtyPair.h"

#include "serial/PortNames.h"
#include "serial/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString OwnTerminal = QStringLiteral("это управляющий терминал программы");
const QString Console = QStringLiteral("это консоль системы, а не порт");

} // namespace

class TestPortNames : public QObject
{
    Q_OBJECT

private slots:
    void devicePath_data();
    void devicePath();
    void localPaths_data();
    void localPaths();
    void refusedDevices_data();
    void refusedDevices();
    void refusesByPath();
    void refusesOwnControllingTerminal();
    void listsComPortsThenPresentDevices();
    void listsBoardUartsAndBluetoothLinks();
};

// COM ports count from 1 and ttyS devices from 0, so COM15 becomes ttyS14, in either letter case.
// A number that is 0 or has a leading zero does not count as a COM port; such a name is put under
// /dev unchanged, like other bare names.
void TestPortNames::devicePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("COM15") << "COM15"
                           << "/dev/ttyS14";
    QTest::newRow("lower case") << "com3"
                                << "/dev/ttyS2";
    QTest::newRow("COM0 is no COM port") << "COM0"
                                         << "/dev/COM0";
    QTest::newRow("leading zero") << "COM01"
                                  << "/dev/COM01";
    QTest::newRow("typed half way") << "CO"
                                    << "/dev/CO";
    QTest::newRow("absolute") << "/dev/serial/by-id/usb-FTDI-if00"
                              << "/dev/serial/by-id/usb-FTDI-if00";
    QTest::newRow("bare") << "ttyUSB0"
                          << "/dev/ttyUSB0";
    QTest::newRow("bare with folder") << "pts/3"
                                      << "/dev/pts/3";
    // Without this exception the result would be the folder /dev/ itself.
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestPortNames::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PortNames::devicePath(name), path);
}

// A name with a slash is a file of the current folder when it says so or its
// folder is there; a bare name and an unknown folder stay under /dev.
void TestPortNames::localPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // {cwd} and {parent} are filled in by the test, as the temporary folder has a new name in each
    // run.
    QTest::newRow("dot slash") << "./s20.bin"
                               << "{cwd}/s20.bin";
    // The leading ./ decides by itself; neither the folder nor the file has to exist.
    QTest::newRow("dot slash, not there") << "./missing/x"
                                          << "{cwd}/missing/x";
    QTest::newRow("parent") << "../up.bin"
                            << "{parent}/up.bin";
    QTest::newRow("folder that is here") << "dir/x"
                                         << "{cwd}/dir/x";
    QTest::newRow("deeper folder that is here") << "dir/sub/y"
                                                << "{cwd}/dir/sub/y";
    QTest::newRow("folder that is not here") << "pts/3"
                                             << "/dev/pts/3";
    QTest::newRow("bare name") << "s20.bin"
                               << "/dev/s20.bin";
}

void TestPortNames::localPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QTemporaryDir dir;
    // Only the folders are made, never the files named in the rows, so it is the folder's presence
    // that decides.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("cwd/dir/sub")));
    const QString cwd = QDir(dir.path()).filePath(QStringLiteral("cwd"));
    path.replace(QStringLiteral("{cwd}"), cwd).replace(QStringLiteral("{parent}"), dir.path());
    // The current folder is passed in, so the process does not have to change its own. For
    // ../up.bin the result has the .. already resolved.
    QCOMPARE(PortNames::devicePath(name, cwd), path);
}

// Devices are told apart by number, so no device node has to exist. hasTerminal makes 136:5 the
// controlling terminal, which is why the two pts rows differ only in the minor.
void TestPortNames::refusedDevices_data()
{
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<bool>("hasTerminal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("/dev/tty") << 5u << 0u << false << OwnTerminal;
    QTest::newRow("own pts") << 136u << 5u << true << OwnTerminal;
    QTest::newRow("another pts") << 136u << 6u << true << QString();
    QTest::newRow("tty0") << 4u << 0u << false << Console;
    QTest::newRow("tty63") << 4u << 63u << false << Console;
    // Major 4 holds the consoles at minors 0 to 63 and the serial ports from 64 on, so the major
    // alone cannot decide.
    QTest::newRow("ttyS0 shares the major") << 4u << 64u << false << QString();
    QTest::newRow("console") << 5u << 1u << false << Console;
    QTest::newRow("vcs") << 7u << 0u << false << Console;
    QTest::newRow("vcsa1") << 7u << 129u << false << Console;
    QTest::newRow("ttyUSB0") << 188u << 0u << false << QString();
    QTest::newRow("ttyACM0") << 166u << 0u << false << QString();
}

void TestPortNames::refusedDevices()
{
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(bool, hasTerminal);
    QFETCH(QString, reason);
    // Handing the terminal in keeps the result the same whether or not the test itself is run from
    // one.
    const std::optional<dev_t> terminal = hasTerminal ? std::optional<dev_t>(makedev(136, 5)) : std::nullopt;
    QCOMPARE(PortNames::refusalReason(makedev(major, minor), terminal), reason);
}

void TestPortNames::refusesByPath()
{
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/dev/tty")), OwnTerminal);
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/dev/null")), QString());
    // A missing device is not refused here; opening it is what fails, with the system's own error.
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/nonexistent/ttyUSB0")), QString());

    // A link to the terminal is refused like the terminal.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QVERIFY(QFile::link(QStringLiteral("/dev/tty"), link));
    QCOMPARE(PortNames::refusalReason(link), OwnTerminal);

    // open() has to make the same check, follow the link as well and leave the port closed.
    SerialPort port;
    QVERIFY(!port.open(link));
    QCOMPARE(port.errorString(), OwnTerminal);
    QVERIFY(!port.isOpen());
}

// The check needs a process whose controlling terminal is the pty, so it runs in a forked child
// that reports back through its exit code.
void TestPortNames::refusesOwnControllingTerminal()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // A child of its own session takes the pty as its controlling terminal.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // 1 means that the terminal could not be taken, 2 that a check failed, 0 that both checks
        // passed.
        int code = 1;
        // setsid() has to come first: only a session leader without a terminal can take one. A
        // freshly forked child is no group leader, so the call is allowed.
        if (setsid() >= 0 && ioctl(pty.slaveFd(), TIOCSCTTY, 0) == 0) {
            struct stat st = {};
            const bool found = ::stat(QFile::encodeName(pty.slavePath()).constData(), &st) == 0 &&
                               PortNames::controllingTerminal() == st.st_rdev;
            const bool refused = PortNames::refusalReason(pty.slavePath()) == OwnTerminal;
            code = found && refused ? 0 : 2;
        }
        // _exit() skips the exit handlers and buffered output copied from the parent, and the
        // child never returns into the test runner.
        _exit(code);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The exit code is meaningful only if the child ended by itself and not by a signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // In this process the pty is just a device.
    QCOMPARE(PortNames::refusalReason(pty.slavePath()), QString());
}

// Plain files stand in for devices, so presentDevices() goes by names here. ttyS0 and tty0 are
// made too and must not be listed, and ttyUSB2 has to come before ttyUSB10.
void TestPortNames::listsComPortsThenPresentDevices()
{
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    for (const char *name :
         {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "tty0", "serial/by-id/usb-FTDI_FT232R-if00"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList expected = {dev.filePath("ttyUSB2"), dev.filePath("ttyUSB10"), dev.filePath("ttyACM0"),
                                  dev.filePath("serial/by-id/usb-FTDI_FT232R-if00")};
    QCOMPARE(PortNames::presentDevices(dev.path()), expected);

    // COM2 is in the fixed part already and must not appear twice, while the unknown name goes to
    // the end. The devices of the real /dev may lie in between, so only positions that do not
    // depend on them are checked.
    const QStringList names = PortNames::list({QStringLiteral("/tmp/sim-receiver"), QStringLiteral("COM2")});
    QCOMPARE(names.mid(0, 3), QStringList({"COM1", "COM2", "COM3"}));
    QCOMPARE(names.at(14), QStringLiteral("COM15"));
    QCOMPARE(names.count(QStringLiteral("COM2")), 1);
    QCOMPARE(names.last(), QStringLiteral("/tmp/sim-receiver"));
}

// A Raspberry Pi's UART and a Bluetooth serial link (a receiver behind an
// HC-05 bound with rfcomm) come after the USB adapters, each kind in natural order.
void TestPortNames::listsBoardUartsAndBluetoothLinks()
{
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    // The names are made out of order, so the order expected below has to come from
    // presentDevices(). tty1 is a console and must be left out.
    for (const char *name : {"rfcomm10", "rfcomm1", "ttyAMA0", "ttyUSB0", "ttyAMA2", "tty1",
                             "serial/by-id/usb-Prolific-if00"}) {
        QFile file(dev.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList expected = {dev.filePath("ttyUSB0"), dev.filePath("ttyAMA0"),  dev.filePath("ttyAMA2"),
                                  dev.filePath("rfcomm1"), dev.filePath("rfcomm10"),
                                  dev.filePath("serial/by-id/usb-Prolific-if00")};
    QCOMPARE(PortNames::presentDevices(dev.path()), expected);
}

QTEST_GUILESS_MAIN(TestPortNames)
#include "tst_PortNames.moc"
