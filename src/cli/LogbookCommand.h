#pragma once

class CliOptions;

// dtelemetry-cli logbook: scan folders into the logbook, list its flights, show one.
class LogbookCommand
{
public:
    static int run(const CliOptions &options);
};
