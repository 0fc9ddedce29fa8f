#include "PtyPair.h"

#include "serial/PortNames.h"
#include "serial/SerialPort.h"
#include "serial/SystemMessage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString OwnTerminal = QStringLiteral("это управляющий терминал программы");
const QString Console = QStringLiteral("это консоль системы, а не порт");

bool runAllSetupSteps(SerialPort &port, const QString &name)
{
    return port.open(name) && port.readSettings() && port.applySettings() && port.setEventMask() &&
           port.setupQueues() && port.setTimeouts() && port.purge() && port.clearErrors();
}

bool waitUntilPending(const PtyPair &pty, int count)
{
    for (int i = 0; i < 500 && pty.pendingOnSlave() != count; ++i)
        QTest::qSleep(2);
    return pty.pendingOnSlave() == count;
}

} // namespace

class tst_SerialPort : public QObject
{
    Q_OBJECT

private slots:
    void systemMessageIsTrimmed_data();
    void systemMessageIsTrimmed();
    void devicePath_data();
    void devicePath();
    void refusedDevices_data();
    void refusedDevices();
    void refusesByPath();
    void refusesOwnControllingTerminal();
    void listsComPortsThenPresentDevices();

    void setupLeavesPtyRaw9600_8N1();
    void secondOpenOfAHeldPortFails();
    void regularFileFailsAtSettings();
    void purgeDropsEarlierBytes();
    void readReturnsWhatArrivedAndFailsOnHangUp();
};

void tst_SerialPort::systemMessageIsTrimmed_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Input/output error"
                           << "Input/output error";
    QTest::newRow("full stop and CR LF") << "Access is denied.\r\n"
                                         << "Access is denied";
    QTest::newRow("mixed tail") << "Busy. .\t\x01"
                                << "Busy";
    QTest::newRow("inner stops and leading blanks stay") << "  v1.2 is bad. "
                                                         << "  v1.2 is bad";
    QTest::newRow("nothing but tail") << " .\n"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_SerialPort::systemMessageIsTrimmed()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(SystemMessage::trimmed(message), expected);
}

void tst_SerialPort::devicePath_data()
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
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void tst_SerialPort::devicePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PortNames::devicePath(name), path);
}

void tst_SerialPort::refusedDevices_data()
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
    QTest::newRow("ttyS0 shares the major") << 4u << 64u << false << QString();
    QTest::newRow("console") << 5u << 1u << false << Console;
    QTest::newRow("vcs") << 7u << 0u << false << Console;
    QTest::newRow("vcsa1") << 7u << 129u << false << Console;
    QTest::newRow("ttyUSB0") << 188u << 0u << false << QString();
    QTest::newRow("ttyACM0") << 166u << 0u << false << QString();
}

void tst_SerialPort::refusedDevices()
{
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(bool, hasTerminal);
    QFETCH(QString, reason);
    const std::optional<dev_t> terminal = hasTerminal ? std::optional<dev_t>(makedev(136, 5)) : std::nullopt;
    QCOMPARE(PortNames::refusalReason(makedev(major, minor), terminal), reason);
}

void tst_SerialPort::refusesByPath()
{
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/dev/tty")), OwnTerminal);
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/dev/null")), QString());
    QCOMPARE(PortNames::refusalReason(QStringLiteral("/nonexistent/ttyUSB0")), QString());

    // A link to the terminal is refused like the terminal.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("receiver"));
    QVERIFY(QFile::link(QStringLiteral("/dev/tty"), link));
    QCOMPARE(PortNames::refusalReason(link), OwnTerminal);

    SerialPort port;
    QVERIFY(!port.open(link));
    QCOMPARE(port.errorString(), OwnTerminal);
    QVERIFY(!port.isOpen());
}

void tst_SerialPort::refusesOwnControllingTerminal()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // A child of its own session takes the pty as its controlling terminal.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int code = 1;
        if (setsid() >= 0 && ioctl(pty.slaveFd(), TIOCSCTTY, 0) == 0) {
            struct stat st = {};
            const bool found = ::stat(QFile::encodeName(pty.slavePath()).constData(), &st) == 0 &&
                               PortNames::controllingTerminal() == st.st_rdev;
            const bool refused = PortNames::refusalReason(pty.slavePath()) == OwnTerminal;
            code = found && refused ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // In this process the pty is just a device.
    QCOMPARE(PortNames::refusalReason(pty.slavePath()), QString());
}

void tst_SerialPort::listsComPortsThenPresentDevices()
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

    const QStringList names = PortNames::list({QStringLiteral("/tmp/sim-receiver"), QStringLiteral("COM2")});
    QCOMPARE(names.mid(0, 3), QStringList({"COM1", "COM2", "COM3"}));
    QCOMPARE(names.at(14), QStringLiteral("COM15"));
    QCOMPARE(names.count(QStringLiteral("COM2")), 1);
    QCOMPARE(names.last(), QStringLiteral("/tmp/sim-receiver"));
}

void tst_SerialPort::setupLeavesPtyRaw9600_8N1()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Start from settings that are wrong in every respect the reader cares about.
    termios odd = {};
    QVERIFY(tcgetattr(pty.slaveFd(), &odd) == 0);
    odd.c_cflag |= PARENB | CSTOPB | CRTSCTS;
    odd.c_cflag = (odd.c_cflag & ~CSIZE) | CS7;
    odd.c_iflag |= IXON | IXOFF | ICRNL | ISTRIP;
    odd.c_lflag |= ICANON | ECHO | ISIG;
    odd.c_oflag |= OPOST;
    odd.c_cc[VMIN] = 5;
    odd.c_cc[VTIME] = 3;
    cfsetspeed(&odd, B115200);
    QVERIFY(tcsetattr(pty.slaveFd(), TCSANOW, &odd) == 0);

    SerialPort port;
    QVERIFY2(runAllSetupSteps(port, pty.slavePath()), qPrintable(port.errorString()));

    termios t = {};
    QVERIFY(tcgetattr(pty.slaveFd(), &t) == 0);
    QCOMPARE(cfgetispeed(&t), speed_t(B9600));
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QVERIFY(t.c_cflag & CREAD);
    QVERIFY(t.c_cflag & CLOCAL);
    QCOMPARE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | INPCK), tcflag_t(0));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(int(t.c_cc[VMIN]), 0);
    QCOMPARE(int(t.c_cc[VTIME]), 0);
}

void tst_SerialPort::secondOpenOfAHeldPortFails()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort holder;
    QVERIFY(holder.open(pty.slavePath()));

    SerialPort second;
    QVERIFY(!second.open(pty.slavePath()));
    QCOMPARE(second.error(), EBUSY);
    QCOMPARE(second.errorString(), SystemMessage::text(EBUSY));
    QVERIFY(!second.isOpen());
    // The failed attempt must not have taken the holder's claim away.
    SerialPort third;
    QVERIFY(!third.open(pty.slavePath()));

    holder.close();
    QVERIFY2(second.open(pty.slavePath()), qPrintable(second.errorString()));
    second.close();

    // A program that only takes the advisory lock, as root it passes TIOCEXCL anyway.
    const int locker = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(locker >= 0);
    QCOMPARE(::flock(locker, LOCK_EX | LOCK_NB), 0);
    QVERIFY(!second.open(pty.slavePath()));
    QCOMPARE(second.error(), EBUSY);
    ::close(locker);
}

void tst_SerialPort::regularFileFailsAtSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-port"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    SerialPort port;
    QVERIFY2(port.open(path), qPrintable(port.errorString()));
    QVERIFY(!port.readSettings());
    QCOMPARE(port.error(), ENOTTY);
    QVERIFY(port.isOpen());
}

void tst_SerialPort::purgeDropsEarlierBytes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort port;
    QVERIFY(runAllSetupSteps(port, pty.slavePath()));
    QVERIFY(pty.write("stale"));
    QVERIFY(waitUntilPending(pty, 5));
    QVERIFY(port.purge());
    char buffer[16] = {};
    QCOMPARE(port.read(buffer, 10, 20ms), qint64(0));
}

void tst_SerialPort::readReturnsWhatArrivedAndFailsOnHangUp()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort port;
    QVERIFY(runAllSetupSteps(port, pty.slavePath()));
    char buffer[32] = {};
    QCOMPARE(port.read(buffer, 10, 10ms), qint64(0));

    const QByteArray sent = QByteArray("\x7e\x0d\x0a\x11\x13\x03\x00\x7f\xff", 9) + QByteArray(16, 'x');
    QVERIFY(pty.write(sent));
    QVERIFY(waitUntilPending(pty, int(sent.size())));
    QByteArray received;
    qint64 count = 0;
    while ((count = port.read(buffer, 10, 10ms)) > 0) {
        QVERIFY(count <= 10);
        received.append(buffer, count);
    }
    QCOMPARE(count, qint64(0));
    QCOMPARE(received.toHex(), sent.toHex());

    pty.closeMaster();
    QCOMPARE(port.read(buffer, 10, 1000ms), qint64(-1));
    QCOMPARE(port.error(), EIO);
}

QTEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_SerialPort.moc"
