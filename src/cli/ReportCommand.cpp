#include "ReportCommand.h"

#include "AlarmSettingsFile.h"
#include "CliMessage.h"
#include "CliOptions.h"
#include "InputFile.h"
#include "report/FlightReport.h"
#include "report/FlightReportContent.h"

#include <QGuiApplication>

#include <cstdio>

namespace ReportCommand {

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dtelemetry-cli"));
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options.isValid()) {
        CliMessage::error(options.errorText());
        std::fprintf(stderr, "\n%s", qUtf8Printable(CliOptions::usageText(options.helpTopic())));
        return 2;
    }
    if (options.command() == CliOptions::Command::Help) {
        std::fputs(qUtf8Printable(CliOptions::usageText(options.helpTopic())), stdout);
        return 0;
    }
    return run(options);
}

int run(const CliOptions &options)
{
    QString error;
    QString warning;
    AlarmSettings settings;
    if (!AlarmSettingsFile::read(options.alarmSettingsFile(), &settings, &warning, &error)) {
        CliMessage::error(error);
        return 1;
    }
    if (!warning.isEmpty())
        CliMessage::error(warning);
    std::unique_ptr<CaptureReader> reader = InputFile::open(options.target(), &error, InputFile::Damage::CutRecords);
    if (!reader) {
        CliMessage::error(error);
        return 1;
    }
    InputFile::printWarnings(*reader);
    const std::optional<FlightReportContent> content = FlightReportContent::gather(
        std::move(reader), InputFile::sourcePath(options.target()), options.reportRange(), settings, &error,
        options.sender());
    if (!content || !FlightReport(*content).write(options.outputFile(), &error)) {
        CliMessage::error(error);
        return 1;
    }
    return 0;
}

} // namespace ReportCommand
