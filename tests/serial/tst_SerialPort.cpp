/*
 * Sets SerialPort against a pseudo-terminal: the test holds the master side and the port opens the
 * slave by its path. Settings are checked through the test's own slave descriptor, since they
 * belong to the terminal and not to the descriptor that set them. Bytes go from a write on the
 * master through the slave's input queue to read(), which gives a count, 0 when the wait ran out,
 * or -1 with an errno value in error().
 */
#include "PtyPair.h"

#include "base/SystemMessage.h"
#include "serial/SerialPort.h"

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

// The && chain fixes the order and stops at the first step that fails, so errorString() afterwards
// speaks of that step.
bool runAllSetupSteps(SerialPort &port, const QString &name)
{
    return port.open(name) && port.readSettings() && port.applySettings() && port.setEventMask() &&
           port.setupQueues() && port.setTimeouts() && port.purge() && port.clearErrors();
}

// Bytes written on the master can reach the slave's queue a little later. Polls for about a second
// (500 × 2 ms) for exactly `count` bytes; more than that counts as failure too.
bool waitUntilPending(const PtyPair &pty, int count)
{
    for (int i = 0; i < 500 && pty.pendingOnSlave() != count; ++i)
        QTest::qSleep(2);
    return pty.pendingOnSlave() == count;
}

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void setupLeavesPtyRaw9600_8N1();
    void secondOpenOfAHeldPortFails();
    void regularFileFailsAtSettings();
    void purgeDropsEarlierBytes();
    void readReturnsWhatArrivedAndFailsOnHangUp();
};

void TestSerialPort::setupLeavesPtyRaw9600_8N1()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Start from settings that are wrong in every respect the reader cares about.
    termios odd = {};
    QVERIFY(tcgetattr(pty.slaveFd(), &odd) == 0);
    odd.c_cflag |= PARENB | CSTOPB | CRTSCTS;
    // CSIZE is a field of several bits: CS7 or-ed into CS8 without clearing it first would leave
    // CS8.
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
    // With both at 0 the terminal returns at once with whatever is queued, so the waiting time
    // given to read() has to be kept by the port itself.
    QCOMPARE(int(t.c_cc[VMIN]), 0);
    QCOMPARE(int(t.c_cc[VTIME]), 0);
}

void TestSerialPort::secondOpenOfAHeldPortFails()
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
    // A claim still held here would get in the way of the plain open and lock below.
    second.close();

    // A program that only takes the advisory lock, as root it passes TIOCEXCL anyway.
    const int locker = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(locker >= 0);
    // flock belongs to the open file description, so two opens in one process conflict just as two
    // programs would.
    QCOMPARE(::flock(locker, LOCK_EX | LOCK_NB), 0);
    QVERIFY(!second.open(pty.slavePath()));
    QCOMPARE(second.error(), EBUSY);
    ::close(locker);
}

void TestSerialPort::regularFileFailsAtSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-a-port"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    SerialPort port;
    QVERIFY2(port.open(path), qPrintable(port.errorString()));
    // A regular file opens like a device; the first terminal request is what fails, and it leaves
    // the port open.
    QVERIFY(!port.readSettings());
    QCOMPARE(port.error(), ENOTTY);
    QVERIFY(port.isOpen());
}

void TestSerialPort::purgeDropsEarlierBytes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort port;
    QVERIFY(runAllSetupSteps(port, pty.slavePath()));
    QVERIFY(pty.write("stale"));
    // Purging before the bytes arrive would drop nothing, and the read below would then return
    // them.
    QVERIFY(waitUntilPending(pty, 5));
    QVERIFY(port.purge());
    char buffer[16] = {};
    QCOMPARE(port.read(buffer, 10, 20ms), qint64(0));
}

void TestSerialPort::readReturnsWhatArrivedAndFailsOnHangUp()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPort port;
    QVERIFY(runAllSetupSteps(port, pty.slavePath()));
    char buffer[32] = {};
    QCOMPARE(port.read(buffer, 10, 10ms), qint64(0));

    // The length 9 keeps the zero byte inside the literal. With 16 more that makes 25 bytes, so at
    // least three reads of up to 10.
    const QByteArray sent = QByteArray("\x7e\x0d\x0a\x11\x13\x03\x00\x7f\xff", 9) + QByteArray(16, 'x');
    QVERIFY(pty.write(sent));
    QVERIFY(waitUntilPending(pty, int(sent.size())));
    QByteArray received;
    qint64 count = 0;
    while ((count = port.read(buffer, 10, 10ms)) > 0) {
        QVERIFY(count <= 10);
        received.append(buffer, count);
    }
    // The loop ends on 0 and on -1 alike; this tells a drained queue from an error.
    QCOMPARE(count, qint64(0));
    QCOMPARE(received.toHex(), sent.toHex());

    pty.closeMaster();
    QCOMPARE(port.read(buffer, 10, 1000ms), qint64(-1));
    QCOMPARE(port.error(), EIO);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_SerialPort.moc"
