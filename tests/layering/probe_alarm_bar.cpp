// Built only by the layering tests: a feature reaching into another's internals.
#include "app/alarms/AlarmBar.h"

int probeAlarmBar()
{
    return sizeof(AlarmBar) > 0 ? 0 : 1;
}
