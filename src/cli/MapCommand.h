#pragma once

class CliOptions;

// dtelemetry-cli map: the recording's track drawn as the "Карта" page draws
// it, into a PNG, over tiles from a server or an MBTiles file, or the grid.
namespace MapCommand {

// Needs a GUI application (main makes one for it).
int run(const CliOptions &options);

} // namespace MapCommand
