#pragma once

class QString;
class TfrmMain;

// The recording named on the command line goes through the window's own
// "Открыть запись…", as if the user had chosen it in the dialog: the same
// replay, and for a file that cannot be read the same message and log line.
class StartupReplay
{
public:
    // Afterwards the window asks with the ordinary open dialog again.
    static void open(TfrmMain &window, const QString &path);
};
