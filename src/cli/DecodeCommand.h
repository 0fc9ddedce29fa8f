#pragma once

class CliOptions;

// dtelemetry-cli decode: a recording into one export format.
class DecodeCommand
{
public:
    // The exit code.
    static int run(const CliOptions &options);
};
