/*
 * Sounds the system beep for each callout, whatever its text or severity.
 */
#include "app/alarms/BeepOutput.h"

#include <QApplication>

void BeepOutput::play(const QString &, AlarmSeverity)
{
    QApplication::beep();
}
