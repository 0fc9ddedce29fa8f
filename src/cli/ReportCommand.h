#pragma once

class CliOptions;

// dtelemetry-cli report: the flight report of a recording, or of a part of
// it, into a PDF.
namespace ReportCommand {

// Its own main, as MapCommand's: the PDF's text needs a GUI application, on
// the offscreen platform, so it runs without a display.
int main(int argc, char *argv[]);
int run(const CliOptions &options);

} // namespace ReportCommand
