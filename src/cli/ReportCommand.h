#pragma once

class CliOptions;

// dtelemetry-cli report: the flight report of a recording, or of a part of
// it, into a PDF.
namespace ReportCommand {

// Needs a GUI application (main makes one for it).
int run(const CliOptions &options);

} // namespace ReportCommand
