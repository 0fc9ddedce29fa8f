// Why a port gives no data, told on real pseudo-terminals: a missing device,
// a port locked by another program (named from its lock file), a port the
// user may not open, and an open port that stays silent in the window.

#include "PtyPair.h"
#include "TemporarySettings.h"
#include "app/ports/PortTrouble.h"
#include "app/shell/TfrmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests compare whole strings, so a new wording in PortTrouble has to be repeated in these
// constants. Busy doubles as a prefix: when the holder is known, ": name (PID n)" follows it.
const QString NotFound = QStringLiteral("Устройство не найдено: адаптер подключён?");
const QString Busy = QStringLiteral("Порт занят другой программой");
const QString NoPermission = QStringLiteral("Нет прав на порт: добавьте пользователя в группу dialout "
                                            "(sudo adduser $USER dialout) и войдите снова");

// Expects a path under "/dev/": mid(5) drops those five characters, and the slashes left become
// underscores, so "/dev/pts/3" gives "LCK..pts_3".
QString lockNameOf(const QString &devicePath)
{
    return QStringLiteral("LCK..") + devicePath.mid(5).replace(u'/', u'_');
}

// Comparing the count with the size makes a short write a failure. The file is closed when it goes
// out of scope, so callers can have it read at once.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Root opens any node whatever its mode: the check runs as nobody in a child.
QString openFailureAsNobody(const PortTrouble &trouble, const QString &port)
{
    // Carries the message from the child back: after the fork the two processes share no memory.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Groups go first, because a process that has given up root may no longer change them.
        // Real, effective and saved ids are all set, so root cannot be taken back. Run by an
        // ordinary user, the child keeps its ids.
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        const QByteArray text = trouble.openFailure(port).toUtf8();
        // _exit leaves without running the exit handlers and destructors that the child inherited
        // from the test program.
        const bool written = ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    ssize_t n;
    // Ends when the last write end is closed, which is why the parent closes its own copy first.
    // Reading before waitpid also keeps the child from blocking on a full pipe.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit code of 2 or 3, or death by a signal, yields a text that equals no expected message,
    // so the caller's comparison fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed");
    return QString::fromUtf8(answer);
}

} // namespace

// Tests PortTrouble first by itself, then through the main window. The direct tests bring a
// pseudo-terminal into a known state (locked, forbidden or free) and compare the text from
// openFailure, while the error table goes straight to the static text function. The last test
// changes the port in a real window and follows two labels, one for the state and one for the
// trouble.
class TestPortTrouble : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingDevice();
    void busyPortNamesTheLockHolder_data();
    void busyPortNamesTheLockHolder();
    void busyPortNamesTheProgramHoldingIt();
    void portWithoutPermission();
    void freePortHasNoTrouble();
    void otherErrorsInRussian_data();
    void otherErrorsInRussian();
    void windowTellsBesideTheStateLabel();

private:
    // No test puts a lock file here, so the folder serves as an empty lock folder, as well as a
    // place for device names that do not exist.
    QTemporaryDir m_dir;
    TemporarySettings m_stored;
};

void TestPortTrouble::initTestCase()
{
    // Moves Qt's standard paths to their test locations before the window is made. A failed check
    // in this function keeps the other tests from running.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_stored.isValid());
}

void TestPortTrouble::missingDevice()
{
    // The constructor takes the folders in which lock files are looked for.
    const PortTrouble trouble({m_dir.path()});
    QCOMPARE(trouble.openFailure(m_dir.filePath(QStringLiteral("ttyUSB7"))), NotFound);
    // A bridge that does not answer is no missing adapter.
    QCOMPARE(trouble.openFailure(QStringLiteral("tcp://127.0.0.1:1")), QString());
}

void TestPortTrouble::busyPortNamesTheLockHolder_data()
{
    QTest::addColumn<QByteArray>("lockContent"); // empty: no lock file
    QTest::addColumn<bool>("named");
    QTest::newRow("no lock file") << QByteArray() << false;
    // The PID is padded to ten characters and ends with a newline: 1234 becomes six spaces, the
    // digits and '\n'. The test's own PID is used because it is sure to be running.
    QTest::newRow("lock of a running program") << QByteArray::number(::getpid()).rightJustified(10) + '\n' << true;
    // PIDs stop below 2^22: this one has gone.
    QTest::newRow("stale lock") << QByteArray("   4194999\n") << false;
    QTest::newRow("damaged lock") << QByteArray("minicom\n") << false;
}

void TestPortTrouble::busyPortNamesTheLockHolder()
{
    QFETCH(QByteArray, lockContent);
    QFETCH(bool, named);
    // A flock belongs to the open file description, so the lock taken on the pair's descriptor
    // also stands against another open of the same port within this process.
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Another program holds the port as serial programs do.
    QCOMPARE(::flock(pty.slaveFd(), LOCK_EX | LOCK_NB), 0);
    QTemporaryDir locks;
    QVERIFY(locks.isValid());
    if (!lockContent.isEmpty())
        QVERIFY(writeFile(locks.filePath(lockNameOf(pty.slavePath())), lockContent));
    // The folder without locks comes first, so the named row passes only if the search goes on to
    // the second one.
    const PortTrouble trouble({m_dir.path(), locks.path()});

    const QString told = trouble.openFailure(pty.slavePath());
    // Here the test process itself keeps the port open, yet without a usable lock file the plain
    // text is expected, not the test's own name.
    if (!named) {
        QCOMPARE(told, Busy);
        return;
    }
    // The kernel's own name for the process, which Linux cuts to 15 characters; the program's file
    // name could be longer.
    QFile comm(QStringLiteral("/proc/self/comm"));
    QVERIFY(comm.open(QIODevice::ReadOnly));
    const QString self = QString::fromLocal8Bit(comm.readAll()).trimmed();
    QCOMPARE(told, Busy + QStringLiteral(": %1 (PID %2)").arg(self).arg(::getpid()));
}

// A holder that locks with flock and writes no lock file is still found by
// the descriptor it keeps open.
void TestPortTrouble::busyPortNamesTheProgramHoldingIt()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    // Encoded before the fork, so that the child is left with plain system calls.
    const QByteArray path = QFile::encodeName(pty.slavePath());
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        // O_NOCTTY keeps the terminal from becoming the child's controlling one.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child reports, so the lock is already held when openFailure runs. The child
    // then sleeps in pause() and keeps its descriptor until it is killed.
    const bool told = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    const QString failure = PortTrouble({m_dir.path()}).openFailure(pty.slavePath());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Checked only after the child is killed and reaped: a failing QVERIFY returns at once and
    // would leave it behind.
    QVERIFY(told && ok == '1');
    // The child was forked without exec, so it bears the same name as the test; only the PID
    // differs.
    QFile comm(QStringLiteral("/proc/self/comm"));
    QVERIFY(comm.open(QIODevice::ReadOnly));
    const QString self = QString::fromLocal8Bit(comm.readAll()).trimmed();
    QCOMPARE(failure, Busy + QStringLiteral(": %1 (PID %2)").arg(self).arg(holder));
}

void TestPortTrouble::portWithoutPermission()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Mode 0 denies the open to everyone but root, hence the check through the child that drops
    // root.
    QCOMPARE(::chmod(QFile::encodeName(pty.slavePath()).constData(), 0), 0);
    QCOMPARE(openFailureAsNobody(PortTrouble({m_dir.path()}), pty.slavePath()), NoPermission);
}

void TestPortTrouble::freePortHasNoTrouble()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // The non-blocking flock that follows would fail if openFailure had left a lock of its own on
    // the port.
    QCOMPARE(PortTrouble({m_dir.path()}).openFailure(pty.slavePath()), QString());
    // Nor held afterwards: the session can still take it.
    QCOMPARE(::flock(pty.slaveFd(), LOCK_EX | LOCK_NB), 0);
}

void TestPortTrouble::otherErrorsInRussian_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("expected");
    // Both codes for an absent device share the text of a missing path.
    QTest::newRow("ENXIO") << ENXIO << NotFound;
    QTest::newRow("ENODEV") << ENODEV << NotFound;
    QTest::newRow("EPERM") << EPERM << NoPermission;
    QTest::newRow("EIO") << EIO << QStringLiteral("Порт не открывается: ошибка ввода-вывода");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("Порт не открывается: диск только для чтения");
}

void TestPortTrouble::otherErrorsInRussian()
{
    QFETCH(int, errorCode);
    QFETCH(QString, expected);
    QCOMPARE(PortTrouble::text(errorCode), expected);
}

void TestPortTrouble::windowTellsBesideTheStateLabel()
{
    TfrmMain window(m_stored.settings());
    // Set before a port is chosen, so the path in the temporary folder is in place when one opens.
    window.findChild<QLineEdit *>(QStringLiteral("eTelemetryFile"))
        ->setText(m_dir.filePath(QStringLiteral("t.csv")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<QLabel *>(QStringLiteral("lblPortTrouble"));
    auto *state = window.findChild<QLabel *>(QStringLiteral("lblConnectioState"));
    auto *port = window.findChild<QComboBox *>(QStringLiteral("cmbComPort"));
    QVERIFY(line);
    // isHidden asks about the label itself; isVisible would also be false because of a hidden
    // parent.
    QVERIFY(line->isHidden());
    // Large type: twice the page's at least.
    QVERIFY(line->font().pixelSize() >= 2 * state->font().pixelSize() - 2);

    const QString missing = m_dir.filePath(QStringLiteral("ttyACM3"));
    port->setEditText(missing);
    // The trouble is told from the event loop, so the check is repeated while events run. The path
    // goes to the state label, the reason to this line.
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(line->text(), NotFound);
    QCOMPARE(state->text(), QStringLiteral("Состояние подключения: ошибка открытия порта ") + missing);

    PtyPair pty;
    QVERIFY(pty.isValid());
    port->setEditText(pty.slavePath());
    // Waiting for the state text first makes sure the port is open; only then does a hidden line
    // show that the earlier trouble was cleared.
    QTRY_COMPARE(state->text(), QStringLiteral("Состояние подключения: порт открыт, получаем данные"));
    QVERIFY(line->isHidden());
    // No byte for two seconds: the label still says what it always said, the line tells the truth.
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 4000);
    QCOMPARE(line->text(), QStringLiteral("Порт открыт, данных нет"));
    QCOMPARE(state->text(), QStringLiteral("Состояние подключения: порт открыт, получаем данные"));
    QVERIFY(pty.write(QByteArray(64, '\x7e')));
    QTRY_VERIFY(line->isHidden());
}

QTEST_MAIN(TestPortTrouble)
#include "tst_PortTrouble.moc"
