#pragma once

#include <QString>

class CaptureReader;
class CaptureSurvey;
class CliOptions;

// dtelemetry-cli info: what a recording holds, on standard output.
class InfoCommand
{
public:
    // The exit code: 1 also when the file is damaged, after the report.
    static int run(const CliOptions &options);
    static QString report(const QString &path, const CaptureReader &reader, const CaptureSurvey &survey);
};
