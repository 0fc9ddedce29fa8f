// The journal beside a capture, cut short by a full disk or a size limit:
// the line that no longer fits names the system's reason, not "Unknown error".

#include "alarms/AlarmJournal.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class TestAlarmJournal : public QObject
{
    Q_OBJECT

private slots:
    void shortWriteGivesTheSystemText();
};

// In a child process, where the file size limit cannot reach the test's own
// output; the child reports the error text through a pipe.
void TestAlarmJournal::shortWriteGivesTheSystemText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flight.alarms.txt"));
    const QString line = QStringLiteral("12:03:15.120 Сигнал низкий: тревога, 44");
    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        AlarmJournal journal;
        QString error;
        bool ok = journal.setFileName(path, &error);
        ok = ok && journal.append(line, &error);
        rlimit limit{};
        ok = ok && ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Room for half of the second line: its write goes part of the way.
        limit.rlim_cur = rlim_t(line.toUtf8().size() + 1 + 10);
        ok = ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        if (ok && !journal.append(line, &error)) {
            const QByteArray text = error.toUtf8();
            ok = ::write(channel[1], text.constData(), size_t(text.size())) == text.size();
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(QString::fromUtf8(text), QStringLiteral("журнал тревог не записать: ") + path + QStringLiteral(": ") +
                                          QString::fromLocal8Bit(std::strerror(EFBIG)));
}

QTEST_GUILESS_MAIN(TestAlarmJournal)
#include "tst_AlarmJournal.moc"
