#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the dtelemetry-cli under test (DTELEMETRY_CLI): how it ended,
// what it wrote. exitCode is -1 unless it exited on its own, so that a crash
// never passes for an exit code; signal names the signal that ended it.
struct CliRun
{
    int exitCode = -1;
    int signal = 0;
    QByteArray out;
    QString err;

    // Waits for `process` a minute at most, then kills it.
    static CliRun finish(QProcess &process)
    {
        CliRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("did not finish");
            return run;
        }
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        else
            run.signal = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    static CliRun of(const QStringList &arguments, const QString &workingDirectory = {},
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        process.start(QStringLiteral(DTELEMETRY_CLI), arguments);
        return finish(process);
    }
};
