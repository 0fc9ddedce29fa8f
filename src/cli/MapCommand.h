#pragma once

class CliOptions;

// dtelemetry-cli map: the recording's track drawn as the "Карта" page draws
// it, into a PNG, over tiles from a server or an MBTiles file, or the grid.
namespace MapCommand {

// Its own main: a picture with text needs a GUI application, on the
// offscreen platform, so it runs without a display.
int main(int argc, char *argv[]);
int run(const CliOptions &options);

} // namespace MapCommand
