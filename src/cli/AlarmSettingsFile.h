#pragma once

#include "alarms/AlarmSettings.h"

#include <QString>

// The alarm settings of a command: the defaults, or those kept in an ini file
// under "alarms/" as the window keeps its own, so a copy of the window's
// settings file gives the window's thresholds.
class AlarmSettingsFile
{
public:
    // An empty path gives the defaults. False with a message naming the file
    // when it cannot be read; keys that do not read keep their defaults and
    // are named in `warning`.
    static bool read(const QString &path, AlarmSettings *settings, QString *warning, QString *error);
};
