#pragma once

#include "decode/TelemetrySubscriber.h"

#include <QString>
#include <QStringList>

// Hub frames written "ID:value[@ms]": ID in hex, value in decimal or one
// hemisphere letter, each frame StepMs after the one before unless timed.
class HubFrameScript
{
public:
    static constexpr qint64 StepMs = 10;

    // Hands each frame to `take` in order; returns the time after the last.
    template <typename Take>
    static qint64 play(const QString &frames, qint64 startMs, Take take)
    {
        qint64 t = startMs;
        for (const QString &token : frames.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList idRest = token.split(u':');
            const QStringList valueTime = idRest[1].split(u'@');
            if (valueTime.size() > 1)
                t = valueTime[1].toLongLong();
            const QString v = valueTime[0];
            const int value = v.front().isLetter() ? v.front().unicode() : v.toInt();
            take(HubFrameSample{idRest[0].toInt(nullptr, 16), qint16(value), t});
            t += StepMs;
        }
        return t;
    }
};
