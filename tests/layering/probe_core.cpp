// Built only by the layering tests: a lower layer reaching up.
#include "core/TelemetryCore.h"

int probeCore()
{
    return sizeof(TelemetryCore) > 0 ? 0 : 1;
}
