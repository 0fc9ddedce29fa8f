#pragma once

#include "logbook/FoundFlight.h"

#include <QString>

// One flight as the logbook holds it: what was found, where, and what the
// pilot added.
struct LogbookEntry
{
    qint64 id = 0;
    FoundFlight flight;
    // The pilot's name for the model, else the suggested one.
    QString model;
    // The file the flight starts in: a capture, or a log imported from elsewhere.
    QString sourcePath;
    // "dtlog", or the kind of the imported log.
    QString sourceKind;
    QString note;
    bool hidden = false;
};
