#pragma once

#include <QString>
#include <QtGlobal>

// The flights of one model or one season, summed.
struct LogbookTotals
{
    QString key; // the model, or the season's year
    int flights = 0;
    qint64 durationMs = 0;
    double mAh = 0;
    double maxHeightM = 0;
    double maxDistanceM = 0;
};
