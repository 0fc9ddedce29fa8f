#pragma once

#include <QString>
#include <QStringList>

class CaptureReader;
class CliOptions;
class StopSignals;

// dtelemetry-cli decode: a recording into one export format, or into the
// alarm journal its replay raises. SIGINT, SIGTERM, SIGHUP and SIGPIPE end
// it between steps, with no temporary file left behind.
class DecodeCommand
{
public:
    // A capture cut in its records was decoded up to the cut.
    static constexpr int CutInputExitCode = 3;

    // The exit code.
    static int run(const CliOptions &options);

private:
    static int runExport(const CliOptions &options, std::unique_ptr<CaptureReader> reader, const QString &output,
                         const StopSignals &stop);
    static int runAlarms(const CliOptions &options, std::unique_ptr<CaptureReader> reader, const QString &output,
                         const StopSignals &stop);
    static bool writeLines(const QStringList &lines, const QString &output, QString *error);
    // The template's UTF-16 onto a terminal, unless asked for.
    static bool refusesTerminal(const CliOptions &options, const QString &output);
};
