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

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "map") == 0)
        return MapCommand::main(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return ReportCommand::main(argc, argv);
    QCoreApplication app(argc, argv);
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
    case CliOptions::Command::Map: // taken by MapCommand::main above, before any application
    case CliOptions::Command::Report:
        Q_UNREACHABLE();
        return 2;
    case CliOptions::Command::Record:
        break;
    }
    RecordCommand record(options);
    return record.run();
}
