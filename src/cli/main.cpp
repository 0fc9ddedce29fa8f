// dtelemetry-cli: the telemetry without a window. Records a port, decodes a
// recording into an export, tells what a recording holds, or keeps the
// logbook of flights.

#include "CliMessage.h"
#include "CliOptions.h"
#include "DecodeCommand.h"
#include "InfoCommand.h"
#include "LogbookCommand.h"
#include "MapCommand.h"
#include "RecordCommand.h"
#include "ReportCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A picture or a PDF with text needs a GUI application; on the offscreen
// platform it runs without a display. The rest stays a core application.
std::unique_ptr<QCoreApplication> application(int &argc, char *argv[])
{
    const bool drawing = argc > 1 && (std::strcmp(argv[1], "map") == 0 || std::strcmp(argv[1], "report") == 0);
    if (!drawing)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dtelemetry-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DTELEMETRY_VERSION));
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options.isValid()) {
        CliMessage::error(options.errorText());
        std::fprintf(stderr, "\n%s", qUtf8Printable(CliOptions::usageText(options.helpTopic())));
        return 2;
    }
    switch (options.command()) {
    case CliOptions::Command::Help:
        std::fputs(qUtf8Printable(CliOptions::usageText(options.helpTopic())), stdout);
        return 0;
    case CliOptions::Command::Version:
        std::printf("dtelemetry-cli %s\n", DTELEMETRY_VERSION);
        return 0;
    case CliOptions::Command::Decode:
        return DecodeCommand::run(options);
    case CliOptions::Command::Info:
        return InfoCommand::run(options);
    case CliOptions::Command::Logbook:
        return LogbookCommand::run(options);
    case CliOptions::Command::Map:
        return MapCommand::run(options);
    case CliOptions::Command::Report:
        return ReportCommand::run(options);
    case CliOptions::Command::Record:
        break;
    }
    RecordCommand record(options);
    return record.run();
}
