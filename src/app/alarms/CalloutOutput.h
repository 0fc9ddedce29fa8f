#pragma once

#include "alarms/AlarmRule.h"

#include <QString>

#include <functional>

// One way of letting the pilot hear an alarm: a voice, tones, the system's
// beep. AlarmVoice tries them in that order and moves down a step when one
// cannot work.
class CalloutOutput
{
public:
    using FailureHandler = std::function<void(const QString &reason)>;
    using IdleHandler = std::function<void()>;

    virtual ~CalloutOutput() = default;

    // Empty while it works; otherwise why it cannot, in the pilot's words.
    virtual QString failure() const = 0;
    virtual void play(const QString &text, AlarmSeverity severity) = 0;
    virtual bool isBusy() const = 0;
    // What it is, for the alarm page: "голос", "сигналы", "системный сигнал".
    virtual QString name() const = 0;

    // Reported when it stops working after it was made, and when it finishes a callout.
    void setFailureHandler(FailureHandler handler) { m_failed = std::move(handler); }
    void setIdleHandler(IdleHandler handler) { m_idle = std::move(handler); }

protected:
    void reportFailure(const QString &reason) const
    {
        if (m_failed)
            m_failed(reason);
    }
    void reportIdle() const
    {
        if (m_idle)
            m_idle();
    }

private:
    FailureHandler m_failed;
    IdleHandler m_idle;
};
