#pragma once

#include "app/alarms/CalloutOutput.h"

// The last resort: the system's beep, which needs nothing but the window.
class BeepOutput : public CalloutOutput
{
public:
    QString failure() const override { return QString(); }
    void play(const QString &text, AlarmSeverity severity) override;
    bool isBusy() const override { return false; }
    QString name() const override { return QStringLiteral("системный сигнал"); }
};
