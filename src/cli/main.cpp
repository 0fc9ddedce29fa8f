// dtelemetry-cli: the telemetry without a window. Records a port, decodes a
// recording into an export, or tells what a recording holds.

#include "CliMessage.h"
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
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options.isValid()) {
        CliMessage::error(options.errorText());
        std::fprintf(stderr, "\n%s", qUtf8Printable(CliOptions::usageText()));
        return 2;
    }
    switch (options.command()) {
    case CliOptions::Command::Help:
        std::fputs(qUtf8Printable(CliOptions::usageText()), stdout);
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
