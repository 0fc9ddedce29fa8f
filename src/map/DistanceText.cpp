/*
 * Chooses unit and precision by size: whole metres, one decimal of a kilometre, then whole
 * kilometres.
 */
#include "DistanceText.h"

#include <cmath>

namespace DistanceText {

QString metres(double metres)
{
    if (metres < 1000)
        return QStringLiteral("%1 м").arg(std::lround(metres));
    const double km = metres / 1000;
    if (km >= 10)
        return QStringLiteral("%1 км").arg(std::lround(km));
    // 3000 gives "3 км", with no decimal.
    return QStringLiteral("%1 км").arg(QString::number(km, 'f', km == std::round(km) ? 0 : 1).replace('.', ','));
}

} // namespace DistanceText
