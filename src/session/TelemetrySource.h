#pragma once

#include "core/TelemetryCore.h"

#include <QObject>
#include <QString>

// Where a session's bytes come from: a port read by the reader thread (a
// serial device or a network bridge) or the replay of a recording. A session
// holds one at a time; it stays the session's after it ends, until the next
// one comes, since the core on show is still its.
class TelemetrySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TelemetrySource() override;

    // A source with a core of its own (a replay, on the recording's clock)
    // asks for it as it starts and whenever it must begin again
    // (freshCoreNeeded), and leaves it on show, its clocks stopped, when it
    // ends. A source without one goes on with the session's live core; a core
    // left by one that had it goes first.
    virtual bool ownsCore() const { return false; }

    // False with the reason when the source cannot start.
    virtual bool start(QString *error) = 0;
    // Carries out what the source has still to hand over, then ends it (ended()).
    virtual void stop() = 0;
    // Started and not yet stopped by stop(); a reader that ended on its own still runs.
    virtual bool isRunning() const = 0;
    // The capture of what this source received, once created; empty when none.
    virtual QString captureFileName() const { return {}; }

signals:
    // Make a fresh core on `clock` now: the source feeds the sink's core once this returns.
    void freshCoreNeeded(TelemetryCore::Clock clock);
    void ended();
};
