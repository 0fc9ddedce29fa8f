#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DT_HAVE_CALLGRIND 1
#else
#define DT_HAVE_CALLGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

// Instruction counts of named stretches of a benchmark: the program runs
// itself again under callgrind with instrumentation off, turns it on around
// each stretch (count() below) and the counts are read from the dumps.
// Callgrind's counts repeat exactly, where times on a shared machine do not.
namespace CallgrindDumps {

// Counts what `work` does as the dump `name`; only instrumented under callgrind.
template<typename Work>
void count(const char *name, Work work)
{
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    work();
    CALLGRIND_DUMP_STATS_AT(name);
    CALLGRIND_STOP_INSTRUMENTATION;
}

// The dumps' totals by their names.
inline std::map<QString, qint64> read(const QString &folder)
{
    std::map<QString, qint64> totals;
    const QRegularExpression trigger(QStringLiteral("^desc: Trigger: Client Request: (.*)$"),
                                     QRegularExpression::MultilineOption);
    // The header's summary counts only what ran instrumented at the dump; the
    // totals line, where there is one, counts every stretch since the last.
    const QRegularExpression totalsLine(QStringLiteral("^totals: (\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpression summaryLine(QStringLiteral("^summary: (\\d+)"), QRegularExpression::MultilineOption);
    for (const QString &file : QDir(folder).entryList({QStringLiteral("callgrind.*")}, QDir::Files)) {
        QFile f(QDir(folder).filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        const auto name = trigger.match(text);
        auto sum = totalsLine.match(text);
        if (!sum.hasMatch())
            sum = summaryLine.match(text);
        if (name.hasMatch() && sum.hasMatch())
            totals[name.captured(1)] = sum.captured(1).toLongLong();
    }
    return totals;
}

// Runs this program again under callgrind with `args`; empty when it cannot, and `why`, when given, says so.
inline std::map<QString, qint64> runSelf(const QStringList &args, QString *why = nullptr)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!DT_HAVE_CALLGRIND) {
        *why = QStringLiteral("built without valgrind/callgrind.h");
        return {};
    }
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        *why = QStringLiteral("valgrind not found");
        return {};
    }
    QTemporaryDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(valgrind, QStringList{QStringLiteral("-q"), QStringLiteral("--tool=callgrind"),
                                      QStringLiteral("--instr-atstart=no"),
                                      QStringLiteral("--callgrind-out-file=") +
                                          dir.filePath(QStringLiteral("callgrind.out")),
                                      QCoreApplication::applicationFilePath()} +
                              args);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *why = QStringLiteral("the run under valgrind failed");
        return {};
    }
    return read(dir.path());
}

} // namespace CallgrindDumps
