#pragma once

#include "ProcessFigures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// What a GUI benchmark's process costs while its event loop runs on its own.
namespace EventLoopFigures {

inline void run(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// The process's CPU as a share of one core over `seconds` of wall time in the event loop.
inline double cpuShare(double seconds)
{
    QElapsedTimer wall;
    const double cpu = ProcessFigures::cpuSeconds();
    wall.start();
    run(seconds);
    return (ProcessFigures::cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) * 1e-9);
}

} // namespace EventLoopFigures
