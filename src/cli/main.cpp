// dtelemetry-cli: the telemetry without a window. Records a port, decodes a
// recording into an export, or tells what a recording holds.

#include "CliOptions.h"
#include "DecodeCommand.h"
#include "InfoCommand.h"
#include "RecordCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dtelemetry-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DTELEMETRY_VERSION));
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options.isValid()) {
        std::fprintf(stderr, "dtelemetry-cli: %s\n\n%s", qUtf8Printable(options.errorText()),
                     qUtf8Printable(CliOptions::usageText(options.helpTopic())));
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
    case CliOptions::Command::Record:
        break;
    }
    RecordCommand record(options);
    return record.run();
}
