#pragma once

#include "LinkFault.h"

#include <QTime>
#include <QtGlobal>

// The link as of one moment: rates over the last seconds, ages, and the fault
// its bytes show, if any.
struct LinkFigures
{
    double bytesPerSecond = 0;
    double linkFramesPerSecond = 0;
    double hubFramesPerSecond = 0;
    double badFramesPerSecond = 0;
    qint64 msSinceByte = -1; // -1: none yet
    qint64 msSinceFrame = -1;
    qint64 doubtfulValues = 0; // over the connection: values outside what a model sends
    LinkFault fault = LinkFault::None;
    // LinkFault::LinkLost: the last byte, on the clock of the counts, and its
    // time of day, which whoever knows the clock fills in.
    qint64 lostAtMs = -1;
    QTime lostAt;
};
