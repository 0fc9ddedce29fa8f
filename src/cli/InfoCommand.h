#pragma once

#include <QString>
#include <QtGlobal>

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
    // "01:02:03.456"
    static QString duration(qint64 ms);
};
