/*
 * Defines the sources' defaulted destructor once, out of line.
 */
#include "TelemetrySource.h"

TelemetrySource::~TelemetrySource() = default;
