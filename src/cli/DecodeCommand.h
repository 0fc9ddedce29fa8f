#pragma once

#include <QString>
#include <QStringList>

class CliOptions;

// dtelemetry-cli decode: a recording into one export format, or into the
// alarm journal its replay raises.
class DecodeCommand
{
public:
    // A capture cut in its records was decoded up to the cut.
    static constexpr int CutInputExitCode = 3;

    // The exit code.
    static int run(const CliOptions &options);

private:
    static int runAlarms(const CliOptions &options, const QString &output);
    static bool writeLines(const QStringList &lines, const QString &output, QString *error);
};
