#pragma once

#include <QString>

// Brings a radio log from elsewhere (the radio's SD card) into a folder the
// logbook keeps, so its flights outlive the card being wiped.
class RadioLogImport
{
public:
    // The folder beside the logbook at `databasePath`.
    static QString folderBeside(const QString &databasePath);
    // The copy's path in `folder`, its time kept (a log without a clock
    // starts by it); the copy made before when the same log is brought
    // again. Empty, with `error`, for a file that is no radio log.
    static QString copyIn(const QString &source, const QString &folder, QString *error);
};
