/*
 * Sorts a value against its threshold: for a low limit of 43 with hysteresis 3, 42 is breached, 45
 * band, 46 clear.
 */
#include "AlarmTracker.h"

AlarmTracker::Level AlarmTracker::levelOf(double value, bool above, double threshold, double hysteresis)
{
    if (above ? value > threshold : value < threshold)
        return Level::Breached;
    if (above ? value <= threshold - hysteresis : value >= threshold + hysteresis)
        return Level::Clear;
    return Level::Band;
}
