/*
 * Runs a test scenario in a forked child and carries its lines back to the parent through a pipe
 * as newline-joined UTF-8. The runner sets no limit itself: the scenario calls limitTo and lift,
 * and since resource limits belong to a process, the change ends with the child.
 */
#include "FileSizeLimit.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FileSizeLimit {

bool canBeLimited()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
           (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > 1024 * 1024);
}

bool limitTo(qint64 bytes)
{
    rlimit limit{};
    // setrlimit writes both limits, so the current pair is read first and the hard one passed back
    // unchanged.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool lift()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void runInChild(const std::function<QStringList()> &scenario, QStringList &report)
{
    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(channel[0]);
        // Over the limit a write then fails with EFBIG instead of the signal ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const QByteArray text = scenario().join(QLatin1Char('\n')).toUtf8();
        const bool sent = ::write(channel[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[4096];
    // Reads to end of file before waitpid: a child blocked on a full pipe would never exit if the
    // parent waited first.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int exitStatus = 0;
    QCOMPARE(::waitpid(child, &exitStatus, 0), child);
    QVERIFY2(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0,
             qPrintable(QStringLiteral("child status %1").arg(exitStatus)));
    // An empty report comes back as one empty line, not as an empty list.
    report = QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace FileSizeLimit
